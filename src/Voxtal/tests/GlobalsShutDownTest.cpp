// A program of its own: it shuts the XML, ICU and RDF libraries down.

#include "Voxtal/Globals.h"
#include "Voxtal/RDF.h"
#include "Voxtal/XmlSchema.h"

#include <gtest/gtest.h>

using Voxtal::Globals;

TEST(GlobalsShutDownTest, LastInstanceShutsDownWhenAskedAndTheNextStartsAgain)
{
    Voxtal::bReallyDeleteGlobals = true;
    {
        Globals first;
        EXPECT_TRUE(first.DomImplementation());
        // Its parser waits for the next parse, and goes with the library.
        EXPECT_TRUE(Voxtal::XmlSchema::NewDoc(u"<before/>"));
    }
    EXPECT_EQ(Globals::initcount, 0);
    EXPECT_FALSE(Globals::impl);
    EXPECT_FALSE(Globals::rdf);
    EXPECT_EQ(Voxtal::RDF::world, nullptr);
    {
        Globals second;
        EXPECT_EQ(Globals::StartUps(), 2);
        EXPECT_TRUE(second.DomImplementation());
        EXPECT_NE(Voxtal::RDF::world, nullptr);
        const Voxtal::XmlSchema::Doc after = Voxtal::XmlSchema::NewDoc(u"<after/>");
        ASSERT_TRUE(after);
        EXPECT_NE(Voxtal::XmlSchema::DocumentElement(after), nullptr);
    }
    Voxtal::bReallyDeleteGlobals = false;
    {
        Globals third;
    }
    EXPECT_EQ(Globals::StartUps(), 3);
    EXPECT_EQ(Globals::initcount, 1);
    EXPECT_TRUE(Globals::impl);
}
