// A build without the class page.
#include "class_page/class_sharing.h"

namespace pelmora {

std::unique_ptr<ClassSharing> makeClassSharing(const ClassSharingParts&)
{
    return nullptr;
}

} // namespace pelmora
