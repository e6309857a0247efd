#pragma once

// The one implementation of IGeneric. Component interfaces derive from it as
// a virtual base, so a component with several interfaces has one interface
// list, one use counter and one address (its IGeneric*) in the registry.
//
// A component leaves the registry when it is destroyed: a look-up after that
// finds nothing instead of freed memory.

#include "CAtlArray.h"
#include "CGUIDHolder.h"
#include "IGeneric.h"

#include <memory>

class IGenericBase : public IGeneric {
public:
    IGenericBase();
    ~IGenericBase() override;
    IGenericBase(const IGenericBase&) = delete;
    IGenericBase& operator=(const IGenericBase&) = delete;

    // Counts one use when found.
    IGeneric* queryInterface(CAtlString guid) override;
    void destroyInterface(CAtlString guid) override;
    void getGUIDs(int& count, CGUIDHolder* holders) override;
    // Appends the null GUID as "igeneric" and starts the counter again.
    void registerGUID() override;
    // The null GUID's entry included.
    int countSupportedInterfaces() override;

    int getUseCount() const { return m_useCount; }
    // Expires when the component is destroyed: whoever added listeners to
    // it can tell whether they are still there to remove.
    std::weak_ptr<const void> lifeToken() const { return m_life; }

protected:
    // For constructors, which list the null GUID first, then each interface.
    void addInterface(const CAtlString& guid, const CAtlString& name);

private:
    CAtlArray<CGUIDHolder> m_interfaces;
    int m_useCount = 0;
    CAtlString m_guid;
    std::shared_ptr<const void> m_life;
};
