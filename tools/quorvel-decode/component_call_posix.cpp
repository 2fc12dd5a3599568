// Over the project's object model: the registration store and its creation by identifier.
#include "com/client.h"
#include "com/creation.h"
#include "component_call.h"
#include "quorvel/component.h"

namespace quorvel::cli {

std::shared_ptr<void> prepareThread(CallOutcome&)
{
    return std::make_shared<int>(0); // no per-thread set-up
}

CallOutcome createAndRelease()
{
    IDispatch* object = nullptr;
    pelmora::com::Status s = pelmora::com::createObject(kProgId, &object);
    if (object != nullptr)
        object->Release();
    return {s.hr, {}, std::move(s.description)};
}

CallOutcome callConvertTypeC(const std::vector<std::uint8_t>& bytes, std::int32_t lowerBound)
{
    pelmora::com::CallResult r = pelmora::com::callByName(kProgId, kMethodName, bytes, lowerBound);
    return {r.hr, r.ok() ? r.utf8() : std::string(), std::move(r.description)};
}

std::string hexStatus(HRESULT hr)
{
    return pelmora::com::hexStatus(hr);
}

} // namespace quorvel::cli
