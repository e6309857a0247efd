/*
 * Checks that graphs built one after another, here with null engine pointers, get names numbered
 * upward from graph0. A failed check prints the name through GraphNamesName, whose output operator
 * turns the wide text into a narrow string.
 */
#include "CoAnnotation2DGraphPrivate.h"

#include <QString>
#include <gtest/gtest.h>
#include <ostream>

// Names count the graphs of the whole process: this program makes no other.
struct GraphNamesName {
    CAtlString text;
};
std::ostream& operator<<(std::ostream& out, const GraphNamesName& name)
{
    return out << QString::fromWCharArray(name.text.GetString()).toStdString();
}

namespace {

TEST(GraphNamesTest, GraphsAreNumberedFromZero)
{
    CoAnnotation2DGraphPrivate first { boost::shared_ptr<IGraphEngine>() };
    CoAnnotation2DGraphPrivate second { boost::shared_ptr<IGraphEngine>() };
    EXPECT_TRUE(first.Name() == CAtlString(L"graph0")) << GraphNamesName { first.Name() };
    EXPECT_TRUE(second.Name() == CAtlString(L"graph1")) << GraphNamesName { second.Name() };
}

} // namespace
