// Late binding of _FtClass1: the name "ConvertTypeC" to its dispatch identifier, and calls
// by identifier to the interface's slot. Where the platform has a host for it, the type
// library inside the component drives both; elsewhere the class's one method is mapped by hand.
#pragma once

#include "quorvel/component.h"

namespace quorvel::component {

HRESULT dispatchTypeInfoCount(UINT* count);
HRESULT dispatchTypeInfo(UINT index, LCID lcid, ITypeInfo** info);
HRESULT dispatchIdsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids);
// A failure of the method comes back as DISP_E_EXCEPTION with the status in
// exception->scode; without a place for the exception, as the method's own status.
HRESULT dispatchInvoke(_FtClass1* object, DISPID member, REFIID riid, LCID lcid, WORD flags,
                       DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception, UINT* argError);

// Drops what the host keeps for late binding; called once the component may be unloaded.
void releaseDispatchHost() noexcept;

} // namespace quorvel::component
