/*
 * Makes Globals instances one after another and nested, and checks that they share one library
 * start-up and hand out usable objects. The counters are shared by the whole process, so the first
 * test must also be the first user of Globals: run later, its instance would find the count
 * resting at 1 and raise it to 2.
 */
#include "Voxtal/Globals.h"

#include "Voxtal/RDF.h"

#include <gtest/gtest.h>
#include <librdf.h>
#include <xercesc/dom/DOMImplementation.hpp>
#include <xercesc/dom/DOMLSSerializer.hpp>

using Voxtal::Globals;

TEST(GlobalsTest, InstancesInTurnStartTheLibrariesOnce)
{
    {
        Globals first;
        EXPECT_EQ(Globals::StartUps(), 1);
        EXPECT_EQ(Globals::initcount, 1);
    }
    // The count stays at 1: the libraries stay up.
    EXPECT_EQ(Globals::initcount, 1);
    {
        Globals second;
        Globals nested;
        // The count rests at 1, so two live instances make 3; their destruction brings it back to
        // 1.
        EXPECT_EQ(Globals::initcount, 3);
        ASSERT_TRUE(second.DomImplementation());
        EXPECT_EQ(second.DomImplementation(), Globals::impl);
        EXPECT_EQ(nested.RdfWorld(), Globals::rdf);
    }
    EXPECT_EQ(Globals::StartUps(), 1);
    EXPECT_EQ(Globals::initcount, 1);
}

TEST(GlobalsTest, LoadAndSaveImplementationAndRdfWorldAreUsable)
{
    Globals globals;
    xercesc::DOMLSSerializer* serializer = globals.DomImplementation()->createLSSerializer();
    ASSERT_NE(serializer, nullptr);
    serializer->release();

    boost::recursive_mutex::scoped_lock lock(Voxtal::RDF::worldMutex);
    ASSERT_NE(Voxtal::RDF::world, nullptr);
    librdf_storage* storage = librdf_new_storage(Voxtal::RDF::world, "memory", nullptr, nullptr);
    ASSERT_NE(storage, nullptr);
    // Recursive: a nested library call under the same lock goes through.
    boost::recursive_mutex::scoped_lock again(Voxtal::RDF::worldMutex);
    librdf_free_storage(storage);
}
