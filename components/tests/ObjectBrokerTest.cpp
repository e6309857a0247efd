// The component registry: entries by exact GUID string, interfaces by GUID in
// any case, accessors that look up afresh, and components that leave the
// registry when destroyed.

#include "FlashCommunicationComponent.h"
#include "FreshProcess.h"
#include "ProbeComponent.h"
#include "ProbeEventManager.h"
#include "ProbeHub.h"
#include "libObjectBroker.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>
#include <ostream>
#include <string>
#include <unistd.h>

namespace {

// Exercises the registry that leads from a GUID string to a component, and the accessors that ask
// it. Registering enters a component under the GUIDs it lists, apart from the null GUID, and a
// later component takes over a GUID that is already in use. Registry lookups need the exact
// string, while a component's own queryInterface ignores letter case. The tests share one registry
// for the whole process and rely on components leaving it when they are destroyed, so that one
// test does not disturb the next. The last test needs a fresh process, because its component
// outlives the registry.
const wchar_t kHubLowerCase[] = L"{bad1d057-cbfa-4539-b8c8-1df1e186a214}";
// Listed by CListedComponent objects alone, so a hit under this GUID cannot come from the hub or a
// probe.
const wchar_t kOwnGuid[] = L"{5D2A9C41-0B7E-4f13-8E6D-A4C3B2F10987}";
const wchar_t kUnknownGuid[] = L"{11111111-2222-3333-4444-555555555555}";

// A component with the interfaces it is given, after the null GUID.
class CListedComponent : public IGenericBase {
public:
    explicit CListedComponent(std::initializer_list<const wchar_t*> guids)
    {
        // Entered first, so the null GUID takes index 0 and the given GUIDs follow in their order.
        // A component made with one GUID lists two interfaces.
        addInterface(UUID_IGeneric, L"IGeneric");
        for (const wchar_t* guid : guids)
            addInterface(guid, L"ilistedcomponents");
    }
};

IServiceBroker* registry()
{
    return ServiceBroker::GetInstance();
}

// A test name made of the case's description.
template <class Case> std::string caseName(const ::testing::TestParamInfo<Case>& info)
{
    // "hub in lower case" becomes HubInLowerCase. GoogleTest accepts only letters, digits and
    // underscores here and needs each name once in a table, so two descriptions must differ in
    // more than punctuation.
    std::string name;
    bool upper = true;
    for (const char* p = info.param.what; *p; ++p) {
        // The character functions are defined only for unsigned char values and EOF, so a plain
        // char that is negative has to be cast first.
        if (std::isalnum(static_cast<unsigned char>(*p))) {
            name += upper ? char(std::toupper(static_cast<unsigned char>(*p))) : *p;
            upper = false;
        } else {
            // The character is dropped and the next letter starts a new word. Several in a row,
            // such as a colon and a blank, make one break.
            upper = true;
        }
    }
    return name;
}

// Stands for the component a lookup should give. The components exist only inside the test body,
// so the table cannot hold their addresses.
enum class Found { Nothing, Hub, Probe, Listed };

struct LookupCase {
    const char* what;
    const wchar_t* guid;
    Found expected;
};

void PrintTo(const LookupCase& c, std::ostream* out)
{
    *out << c.what;
}

class ObjectBrokerTest : public ::testing::TestWithParam<LookupCase> { };

TEST_P(ObjectBrokerTest, GetComponentMatchesExactly)
{
    CProbeHub hub;
    CProbeComponent probe;
    // The listed component shares the probe's host GUID and comes second.
    CListedComponent listed { UUID_IProbeHostComponent, kOwnGuid };
    // Lists nothing but the null GUID. Registering it succeeds all the same, yet a lookup of the
    // null GUID must still find nothing.
    CListedComponent nullOnly {};
    EXPECT_EQ(S_OK, registry()->registerComponent(static_cast<IGeneric*>(&probe)));
    // Registering the same component again is no error and must not change what the lookups find.
    EXPECT_EQ(S_OK, registry()->registerComponent(static_cast<IGeneric*>(&probe)));
    EXPECT_EQ(S_OK, registry()->registerComponent(&listed));
    EXPECT_EQ(S_OK, registry()->registerComponent(&nullOnly));

    const LookupCase& c = GetParam();
    IGeneric* expected = nullptr;
    switch (c.expected) {
    case Found::Nothing:
        break;
    case Found::Hub:
        expected = static_cast<IGeneric*>(hub.get());
        break;
    case Found::Probe:
        expected = static_cast<IGeneric*>(&probe);
        break;
    case Found::Listed:
        expected = &listed;
        break;
    }
    EXPECT_EQ(expected, registry()->getComponent(c.guid)) << c.what;
}

// Replacement works by single GUID, not by whole component: the listed component takes over the
// shared host GUID, while the probe can still be found under its library GUID.
INSTANTIATE_TEST_SUITE_P(Lookups, ObjectBrokerTest,
    ::testing::Values(LookupCase { "empty string", L"", Found::Nothing },
        LookupCase { "null GUID, never entered", UUID_IGeneric, Found::Nothing },
        LookupCase { "nobody registered it", kUnknownGuid, Found::Nothing },
        LookupCase { "hub as declared", UUID_IFlashCommunicationComponent, Found::Hub },
        LookupCase { "hub in lower case", kHubLowerCase, Found::Nothing },
        LookupCase { "shared GUID: the later registration", UUID_IProbeHostComponent, Found::Listed },
        LookupCase { "the earlier one under its other GUID", UUID_IProbeLibComponent, Found::Probe },
        LookupCase { "the later one under its own GUID", kOwnGuid, Found::Listed }),
    caseName<LookupCase>);

TEST(ObjectBroker, RegistryAccessorsAreOneObject)
{
    EXPECT_EQ(static_cast<IServiceBroker*>(CServiceManager::getInstance()), ServiceBroker::GetInstance());
    // getExistingInstance does not create the registry. It exists by now, so both calls give the
    // same object; before the first use the result is null, which the last test depends on.
    EXPECT_EQ(CServiceManager::getInstance(), CServiceManager::getExistingInstance());
}

TEST(ObjectBroker, RegisterRejectsNull)
{
    EXPECT_EQ(E_INVALIDARG, registry()->registerComponent(nullptr));
}

TEST(ObjectBroker, QueryInterfaceIgnoresCaseAndCountsUses)
{
    CProbeHub hub;
    IGeneric* self = static_cast<IGeneric*>(hub.get());
    EXPECT_EQ(nullptr, registry()->getComponent(kHubLowerCase));
    // A hit raises the use count to 1 and the miss that follows leaves it there.
    EXPECT_EQ(self, hub->queryInterface(kHubLowerCase));
    EXPECT_EQ(1, hub->getUseCount());
    EXPECT_EQ(nullptr, hub->queryInterface(kUnknownGuid));
    EXPECT_EQ(1, hub->getUseCount());
    // Lowers the count from 1 to 0 although the component does not know this GUID; the argument
    // does not have to match.
    hub->destroyInterface(kUnknownGuid);
    EXPECT_EQ(0, hub->getUseCount());
}

TEST(ObjectBroker, ComponentsListTheirInterfacesAfterTheNullGuid)
{
    CProbeComponent probe;
    CFlashCommunicationComponent hub;
    // The null GUID, the host interface and the library interface. The hub has one interface
    // besides the null GUID, hence 2.
    EXPECT_EQ(3, probe.countSupportedInterfaces());
    EXPECT_EQ(2, hub.countSupportedInterfaces());

    CGUIDHolder holders[3];
    int count = 0;
    // The count goes in as 0 and comes back as 3, so it reports how many holders were filled and
    // does not limit them. The caller has to provide enough room beforehand.
    probe.getGUIDs(count, holders);
    ASSERT_EQ(3, count);
    EXPECT_EQ(CAtlString(UUID_IGeneric), holders[0].getGUID());
    EXPECT_EQ(CAtlString(L"IGeneric"), holders[0].getName());
    EXPECT_EQ(CAtlString(UUID_IProbeHostComponent), holders[1].getGUID());
    EXPECT_EQ(CAtlString(UUID_IProbeLibComponent), holders[2].getGUID());
}

TEST(ObjectBroker, RegisterGuidAppendsTheNullGuidAndRestartsTheCounter)
{
    CListedComponent listed { kOwnGuid };
    // Raises the counter to 1, so that the 0 below shows a restart and not just an untouched
    // counter.
    listed.queryInterface(kOwnGuid);
    listed.registerGUID();
    EXPECT_EQ(0, listed.getUseCount());
    CGUIDHolder holders[3];
    int count = 0;
    listed.getGUIDs(count, holders);
    // The null GUID from the constructor, the component's own GUID and the null GUID once more,
    // this time named in small letters.
    ASSERT_EQ(3, count);
    EXPECT_EQ(CAtlString(UUID_IGeneric), holders[2].getGUID());
    EXPECT_EQ(CAtlString(L"igeneric"), holders[2].getName());
}

TEST(ObjectBroker, EveryAccessCountsOneUse)
{
    CProbeHub hub;
    const CGenPtr<IFlashCommunicationComponent> accessor(UUID_IFlashCommunicationComponent);
    ASSERT_TRUE(accessor.IsBound());
    // Building or testing the accessor may have counted uses already, so the test compares with
    // this value and not with 0.
    const int before = hub->getUseCount();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(static_cast<IFlashCommunicationComponent*>(hub.get()), accessor.operator->());
    // Each arrow access counts as one use, and nothing gives it back by itself. The explicit
    // destroyInterface below takes back one, whatever string it is given.
    EXPECT_EQ(before + 3, hub->getUseCount());
    hub->destroyInterface(L"anything");
    EXPECT_EQ(before + 2, hub->getUseCount());
}

TEST(ObjectBroker, AccessorBuiltBeforeRegistrationStaysUnbound)
{
    // Declared ahead of the hub on purpose of the test: the accessor looks for its GUID while it
    // is built, finds nothing and stays unbound even after the hub registers. Accessors have to be
    // created after their component.
    const CGenPtr<IFlashCommunicationComponent> early(UUID_IFlashCommunicationComponent);
    CProbeHub hub;
    EXPECT_FALSE(early.IsBound());
    EXPECT_EQ(nullptr, early.get());
}

TEST(ObjectBroker, AccessorReachesTheNonPublicLibraryInterface)
{
    CProbeEventManager manager;
    const CGenPtr<IProbeLibComponent> library(UUID_IProbeLibComponent);
    IProbeLibComponent* found = library.get();
    ASSERT_NE(nullptr, found);
    // Pointers to two interfaces of one object may hold different addresses, so both are cast to
    // the shared base before they are compared.
    EXPECT_EQ(static_cast<IGenericBase*>(manager.getComponent().get()), static_cast<IGenericBase*>(found));
    // A GUID the component lists, but a type it does not implement.
    const CGenPtr<IFlashCommunicationComponent> wrongType(UUID_IProbeLibComponent);
    // Being bound says only that the registry knew the GUID. Whether the component has the wanted
    // type shows at access, so callers must check the pointer as well.
    EXPECT_TRUE(wrongType.IsBound());
    EXPECT_EQ(nullptr, wrongType.get());
}

TEST(ObjectBroker, AccessorSeesAReplacementAtTheNextAccess)
{
    CProbeComponent first;
    registry()->registerComponent(static_cast<IGeneric*>(&first));
    const CGenPtr<IProbeHostComponent> host(UUID_IProbeHostComponent);
    EXPECT_EQ(static_cast<IProbeHostComponent*>(&first), host.get());
    CProbeComponent second;
    registry()->registerComponent(static_cast<IGeneric*>(&second));
    // The same accessor now gives the second component although the first is still alive. Once
    // bound, it looks up its GUID at each access and keeps no component pointer.
    EXPECT_EQ(static_cast<IProbeHostComponent*>(&second), host.get());
}

TEST(ObjectBroker, DestroyedComponentIsNoLongerFound)
{
    auto probe = std::make_unique<CProbeComponent>();
    registry()->registerComponent(static_cast<IGeneric*>(probe.get()));
    const CGenPtr<IProbeHostComponent> host(UUID_IProbeHostComponent);
    ASSERT_NE(nullptr, host.get());
    // Destroying the probe takes out its entries under both GUIDs. The accessor outlives it and
    // then gives null, not a pointer to the dead component.
    probe.reset();
    EXPECT_EQ(nullptr, registry()->getComponent(UUID_IProbeHostComponent));
    EXPECT_EQ(nullptr, registry()->getComponent(UUID_IProbeLibComponent));
    EXPECT_EQ(nullptr, host.get());
}

TEST(ObjectBroker, DestroyingAReplacedComponentKeepsItsReplacement)
{
    auto first = std::make_unique<CProbeComponent>();
    registry()->registerComponent(static_cast<IGeneric*>(first.get()));
    CListedComponent replacement { UUID_IProbeHostComponent };
    registry()->registerComponent(&replacement);
    // By now the host GUID belongs to the replacement, so the dying component may remove only
    // entries that still point to itself. Its library GUID was never taken over and therefore
    // goes.
    first.reset();
    EXPECT_EQ(&replacement, registry()->getComponent(UUID_IProbeHostComponent));
    EXPECT_EQ(nullptr, registry()->getComponent(UUID_IProbeLibComponent));
}

TEST(ObjectBroker, ManagersLeaveTheRegistryWhenDestroyed)
{
    auto first = std::make_unique<CProbeEventManager>();
    auto second = std::make_unique<CProbeEventManager>();
    IGeneric* secondComponent = static_cast<IGeneric*>(second->getComponent().get());
    // A manager registers its component as it is built, so the second has already replaced the
    // first under both GUIDs.
    EXPECT_EQ(secondComponent, registry()->getComponent(UUID_IProbeHostComponent));
    // The first set goes while the second lives on.
    first.reset();
    EXPECT_EQ(secondComponent, registry()->getComponent(UUID_IProbeHostComponent));
    EXPECT_EQ(secondComponent, registry()->getComponent(UUID_IProbeLibComponent));
    second.reset();
    EXPECT_EQ(nullptr, registry()->getComponent(UUID_IProbeHostComponent));
    EXPECT_EQ(nullptr, registry()->getComponent(UUID_IProbeLibComponent));
}

TEST(ObjectBroker, ManyComponentsComeAndGo)
{
    // Past the first growth of the bucket table (39 entries) and back.
    std::vector<std::unique_ptr<CProbeComponent>> probes;
    // The sixty probes share the same GUIDs, so each replaces the one before and only the last can
    // be found. The growth of the table comes from the second loop.
    for (int i = 0; i < 60; ++i) {
        probes.push_back(std::make_unique<CProbeComponent>());
        registry()->registerComponent(static_cast<IGeneric*>(probes.back().get()));
    }
    std::vector<std::unique_ptr<CListedComponent>> listed;
    CAtlString guid;
    for (int i = 0; i < 60; ++i) {
        // Twelve digits with leading zeros give each round a GUID of its own: i of 0 ends in
        // 000000000001 and i of 59 in 000000000060.
        guid.Format(L"{00000000-0000-0000-0000-%012d}", i + 1);
        listed.push_back(std::make_unique<CListedComponent>(std::initializer_list<const wchar_t*> { guid }));
        registry()->registerComponent(listed.back().get());
    }
    EXPECT_EQ(
        static_cast<IGeneric*>(probes.back().get()), registry()->getComponent(UUID_IProbeHostComponent));
    for (int i = 0; i < 60; i += 2)
        listed[size_t(i)].reset();
    for (int i = 0; i < 60; ++i) {
        guid.Format(L"{00000000-0000-0000-0000-%012d}", i + 1);
        // The loop above destroyed the components with an even index, so only odd ones may be
        // found. Removing every second one checks that entries left in the table stay reachable.
        IGeneric* expected = i % 2 ? listed[size_t(i)].get() : nullptr;
        EXPECT_EQ(expected, registry()->getComponent(guid)) << i;
    }
    probes.clear();
    listed.clear();
    EXPECT_EQ(nullptr, registry()->getComponent(UUID_IProbeHostComponent));
}

// A plain pointer, because no destructor may free the component early; destroySurvivor deletes it
// by hand during exit.
CProbeComponent* g_survivor = nullptr;

// Runs at exit after the registry's destructor, which was registered later.
void destroySurvivor()
{
    // If the registry is still there, the exit order is not the one the test is about, so the
    // process ends with a code of its own, 2.
    if (CServiceManager::getExistingInstance()) {
        std::fputs("the registry still exists at the survivor's end\n", stderr);
        // Leaves at once without running further exit handlers; calling std::exit again from
        // within a handler would be undefined.
        _exit(2);
    }
    delete g_survivor;
    // Neither the component's destructor nor a later lookup may bring the registry back. The
    // instance check has to come first, so that it sees the state left by the delete before
    // GetInstance is called.
    if (CServiceManager::getExistingInstance()
        || ServiceBroker::GetInstance()->getComponent(UUID_IProbeHostComponent)) {
        std::fputs("the registry came back\n", stderr);
        _exit(3);
    }
}

TEST(ObjectBroker, ComponentOutlivingTheRegistry)
{
    // Exit handlers run in reverse order of registration. destroySurvivor is handed to atexit
    // while no registry exists; registering the component then creates it, so the registry is
    // destroyed first and the component after it. In this process earlier tests may already have
    // created the registry, which would turn that order round.
    MOSAIQ_EXPECT_IN_FRESH_PROCESS({
        ASSERT_EQ(nullptr, CServiceManager::getExistingInstance());
        std::atexit(destroySurvivor);
        g_survivor = new CProbeComponent;
        registry()->registerComponent(static_cast<IGeneric*>(g_survivor));
        ASSERT_NE(nullptr, registry()->getComponent(UUID_IProbeHostComponent));
        // Exit as the process would, static destructors and all.
        mosaiq::test::tearDownHermeticEnvironment();
        std::fflush(stdout);
        std::fflush(stderr);
        std::exit(0);
    });
}

} // namespace
