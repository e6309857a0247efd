#pragma once

// The hub: the one way commands of embedded content reach the families and
// their answers reach the content. Found in the registry under
// UUID_IFlashCommunicationComponent.

#include "FlashCommunicationDelegates.h"
#include "IGenericBase.h"

inline constexpr wchar_t UUID_IFlashCommunicationComponent[] = L"{BAD1D057-CBFA-4539-B8C8-1DF1E186A214}";

class IFlashCommunicationComponent : public virtual IGenericBase {
public:
    using FSCommandListener = FlashCommunication_namespace::CFSCommandDelegate::Listener;
    using SetVariableListener = FlashCommunication_namespace::CSetVariableDelegate::Listener;

    // A command of the content with flash id flashId.
    virtual void FSCommand(int flashId, CAtlString command, CAtlString arguments) = 0;
    virtual int addFSCommandListener(FSCommandListener listener) = 0;
    virtual void removeFSCommandListener(int id) = 0;
    virtual void blockFSCommand(int id) = 0;
    virtual void unblockFSCommand(int id) = 0;

    // Sets variable of the content flashId to value.
    virtual void SetVariable(int flashId, CAtlString variable, CAtlString value) = 0;
    virtual int addSetVariableListener(SetVariableListener listener) = 0;
    virtual void removeSetVariableListener(int id) = 0;
    virtual void blockSetVariable(int id) = 0;
    virtual void unblockSetVariable(int id) = 0;

    // A command listener for the commands of one content sent to one object
    // name (in any letter case): it hears those, in its place among every
    // listener added, and costs the others nothing. Removed, blocked and
    // unblocked as the others.
    virtual int addFSCommandListenerFor(int flashId, CAtlString command, FSCommandListener listener) = 0;

    ~IFlashCommunicationComponent() override = default;
};
