// The page's own attributes: what each setter stores, the change event the
// undo manager records, and the redraws; the background fill by whether it
// keeps its id, takes a new one or changes nothing.

#include "CScrivPageController.h"

#include "AnnotationFactory.h"
#include "EditingTestPage.h"
#include "GXBrushConfigure.h"
#include "RegisterInkAnnotations.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Converts to narrow text so that it can be joined into event lines. The returned string copies
// the characters before the temporary that owns them goes away.
std::string AttributesTestText(const CAtlString& text)
{
    return CAtlStringA(text).GetString();
}

// Sets the colour for solid and hatch fills alike, so one helper serves each type in the table.
// The remaining fields keep their defaults, so two brushes built with the same arguments are
// equal.
GXBrushConfigure AttributesTestBrush(int type, int id, uint32_t colour)
{
    GXBrushConfigure brush;
    brush.m_BrushType = type;
    brush.m_ID = id;
    brush.m_SolidBrush.m_Color = Color(colour);
    brush.m_HatchBrush.m_ForeColor = Color(colour);
    return brush;
}

// Uses the plain controller, since these tests look at the model and the events and not at calls
// between operations. The events are recorded as text in the order in which they arrive, which
// lets one comparison check both the values and that the redraw follows the change.
class PageAttributesTest : public ::testing::Test, public editingtest::Page<> {
protected:
    PageAttributesTest()
        : Page(L"Attributes")
    {
        RegisterInkAnnotations();
        CScrivletNotifier* notifier = document->GetNotifier();
        notifier->PageAreaChanged +=
            [this](PAGE_ID, tagRECT area) { events.push_back(editingtest::AreaText(area)); };
        // A null rectangle is kept apart as "region page", so a redraw without bounds can be told
        // from one with a rectangle.
        notifier->PageRegionInvalidated += [this](PAGE_ID, CRect* area) {
            events.push_back(area ? "region " + editingtest::RectText(*area) : "region page");
        };
        notifier->PageBackgroundChanged += [this](PAGE_ID, unsigned old, unsigned now) {
            events.push_back("background " + std::to_string(old) + " " + std::to_string(now));
        };
        notifier->BackgroundBrushChanged += [this](PAGE_ID, const GXBrushConfigure& old,
                                                const GXBrushConfigure& now, const POINTER_ID& pointer) {
            events.push_back("brush " + std::to_string(old.m_ID) + " " + std::to_string(now.m_ID) + " "
                + std::to_string(int(pointer.GetValue())));
        };
        // The patterns are told apart by identity. The two members are assigned further down,
        // which is early enough because the listener reads them only when an event comes.
        notifier->BackgroundAdded +=
            [this](PAGE_ID, CComPtr<IAnnotation4Base> old, CComPtr<IAnnotation4Base> now) {
                events.push_back(std::string("pattern ")
                    + (old == first ? "first"
                            : old   ? "?"
                                    : "none")
                    + " "
                    + (now == first         ? "first"
                            : now == second ? "second"
                                            : "none"));
            };
        notifier->PageRenamed += [this](PAGE_ID, const CAtlString& old, const CAtlString& now) {
            events.push_back("renamed " + AttributesTestText(old) + " " + AttributesTestText(now));
        };
        notifier->PageRecordingChanged += [this](PAGE_ID, CAtlString old, CAtlString now) {
            events.push_back("script '" + AttributesTestText(old) + "' '" + AttributesTestText(now) + "'");
        };
        notifier->PageRecordingAction += [this](PAGE_RECORDING_ACTION action) {
            events.push_back("action " + std::to_string(int(action)));
        };
        notifier->ScreenShadeChanged +=
            [this](PAGE_ID, tagRECT old, unsigned oldState, tagRECT now, unsigned state) {
                events.push_back("shade " + editingtest::RectText(old) + " " + std::to_string(oldState)
                    + " / " + editingtest::RectText(now) + " " + std::to_string(state));
            };
        first = CreateAnnotationObject(ANNOTATION_PEN, nullptr);
        second = CreateAnnotationObject(ANNOTATION_PEN, nullptr);
        // Comes last, so that a test which finds the page dirty knows that its own call did it.
        controller->ClearDirty();
    }

    // Two distinct objects that serve as patterns; they are never placed on the page.
    CComPtr<IAnnotation4Base> first;
    CComPtr<IAnnotation4Base> second;
};

using AttributesLines = std::vector<std::string>;
// The line left by a redraw of the whole page at the height it starts with.
const char* const kWholePage = "area 0 0 800 6000";

TEST_F(PageAttributesTest, EachSetterStoresAndAnnouncesItsChange)
{
    // Gives the page a known colour first, so that the old value in the next event is certain. The
    // event lines hold the colours in decimal: 0x112233 is 1122867 and 0x445566 is 4478310.
    controller->SetBackgroundColor(0x112233u);
    events.clear();
    // The same colour still counts as a change.
    controller->SetBackgroundColor(0x112233u);
    EXPECT_EQ((AttributesLines { "background 1122867 1122867", kWholePage }), events);
    // What the model answers is kept and compared with its later answer, not with the number
    // given, so the check does not depend on the form in which the model holds a colour.
    const unsigned shown = model->GetBackgroundColor();
    // Old and new come in one form: setting the old one again, as undo
    // does, gives back the same colour.
    events.clear();
    controller->SetBackgroundColor(0x445566u);
    EXPECT_EQ((AttributesLines { "background 1122867 4478310", kWholePage }), events);
    controller->SetBackgroundColor(0x112233u);
    EXPECT_EQ(shown, model->GetBackgroundColor());
    EXPECT_TRUE(controller->IsDirty());

    events.clear();
    controller->SetProtectedRepeatingPattern(first);
    // A second pattern is needed to see the old one reported: the first event can only show "none"
    // there.
    controller->SetProtectedRepeatingPattern(second);
    EXPECT_EQ(second, model->GetProtectedRepeatingPattern());
    EXPECT_EQ(
        (AttributesLines { "pattern none first", kWholePage, "pattern first second", kWholePage }), events);

    // Not announced, so not undone.
    events.clear();
    controller->SetProtectedNonRepeatingPattern(first);
    EXPECT_EQ(first, model->GetProtectedNonRepeatingPattern());
    EXPECT_EQ((AttributesLines { kWholePage }), events);

    events.clear();
    // Read before the change, because the event has to carry the name that the rename replaces.
    const std::string oldName = AttributesTestText(model->GetPageName());
    controller->SetPageName(L"Fractions");
    EXPECT_EQ("Fractions", AttributesTestText(model->GetPageName()));
    EXPECT_EQ((AttributesLines { "renamed " + oldName + " Fractions", kWholePage }), events);

    // The script is not drawn: no redraw, and the recording hears action 2.
    events.clear();
    controller->SetPageScript(L"play");
    // Set twice for the same reason as the pattern: only the second event can show a former
    // script, 'play', where the first has an empty one.
    controller->SetPageScript(L"stop");
    EXPECT_EQ("stop", AttributesTestText(model->GetPageScript()));
    EXPECT_EQ(
        (AttributesLines { "script '' 'play'", "action 2", "script 'play' 'stop'", "action 2" }), events);
}

TEST_F(PageAttributesTest, AnUnchangedHeightFiresNothingAndANewOneRedrawsTwice)
{
    const long height = model->GetPageHeight();
    controller->SetPageHeight(int(height));
    EXPECT_TRUE(events.empty());
    // The dirty flag is set first, whatever follows.
    EXPECT_TRUE(controller->IsDirty());

    controller->SetPageHeight(int(height) + 600);
    EXPECT_EQ(height + 600, model->GetPageHeight());
    // One redraw covers the page as it was and the other the page with its new height, so both
    // extents are drawn again.
    EXPECT_EQ((AttributesLines { kWholePage, "area 0 0 800 " + std::to_string(height + 600) }), events);
}

TEST_F(PageAttributesTest, TheShadeReportsTheEarlierDragEndAndRedrawsEverything)
{
    const CRect firstDrag(10, 20, 300, 400);
    const CRect secondDrag(30, 40, 500, 600);
    // With true, the call ends a drag, and its rectangle becomes the old one that the next such
    // call reports. Before the first drag the old rectangle is empty and the state is 0.
    controller->SetScreenShade(firstDrag, 1, true);
    controller->SetScreenShade(secondDrag, 3, true);
    EXPECT_EQ((AttributesLines { "shade 0 0 0 0 0 / 10 20 300 400 1", kWholePage, "region page",
                  "shade 10 20 300 400 1 / 30 40 500 600 3", kWholePage, "region page" }),
        events);
    // Without a drag's end the old rectangle stays the recorded one.
    events.clear();
    controller->SetScreenShade(CRect(50, 60, 200, 300), 1, false);
    // The two old values come from different calls: the state 3 is that of the call just before,
    // while the rectangle is still the first drag's, since only a call that ends a drag moves it
    // on.
    EXPECT_EQ("shade 10 20 300 400 3 / 50 60 200 300 1", events.at(0));
    EXPECT_TRUE(controller->IsDirty());
}

TEST_F(PageAttributesTest, TheBackgroundFillKeepsItsIdTakesANewOneOrChangesNothing)
{
    // KeptId stores the id exactly as given, even -1; FreshId stores one that is neither the
    // current nor the given id; Nothing leaves the brush alone and fires no event.
    enum Outcome { KeptId, FreshId, Nothing };
    struct Case {
        const char* name;
        GXBrushConfigure current;
        GXBrushConfigure given;
        bool designMode;
        Outcome outcome;
    };
    const uint32_t red = 0xFFFF0000u;
    const uint32_t blue = 0xFF0000FFu;
    // An id that differs from the current one is kept, except that -1 outside design mode is
    // replaced. With equal ids another fill takes a fresh id, and an equal solid or transparent
    // fill changes nothing. For an equal hatch the id and the mode decide: 3000 changes nothing
    // outside design mode but takes a fresh id in it, -1 changes nothing in design mode, and -2
    // outside it takes a fresh id.
    const Case cases[] = {
        { "other id", AttributesTestBrush(GXBrushConfigure::Solid, 3000, red),
            AttributesTestBrush(GXBrushConfigure::Solid, 5000, blue), false, KeptId },
        { "no id in design mode", AttributesTestBrush(GXBrushConfigure::Solid, 3000, red),
            AttributesTestBrush(GXBrushConfigure::Solid, -1, blue), true, KeptId },
        { "no id", AttributesTestBrush(GXBrushConfigure::Solid, 3000, red),
            AttributesTestBrush(GXBrushConfigure::Solid, -1, blue), false, FreshId },
        { "same id, other fill", AttributesTestBrush(GXBrushConfigure::Solid, 3000, red),
            AttributesTestBrush(GXBrushConfigure::Solid, 3000, blue), false, FreshId },
        { "same solid", AttributesTestBrush(GXBrushConfigure::Solid, 3000, red),
            AttributesTestBrush(GXBrushConfigure::Solid, 3000, red), false, Nothing },
        { "same transparent", AttributesTestBrush(GXBrushConfigure::Transparent, 3000, red),
            AttributesTestBrush(GXBrushConfigure::Transparent, 3000, red), true, Nothing },
        { "same hatch, design mode, no id", AttributesTestBrush(GXBrushConfigure::Hatch, -1, red),
            AttributesTestBrush(GXBrushConfigure::Hatch, -1, red), true, Nothing },
        { "same hatch, design mode", AttributesTestBrush(GXBrushConfigure::Hatch, 3000, red),
            AttributesTestBrush(GXBrushConfigure::Hatch, 3000, red), true, FreshId },
        { "same hatch", AttributesTestBrush(GXBrushConfigure::Hatch, 3000, red),
            AttributesTestBrush(GXBrushConfigure::Hatch, 3000, red), false, Nothing },
        { "same hatch, negative id", AttributesTestBrush(GXBrushConfigure::Hatch, -2, red),
            AttributesTestBrush(GXBrushConfigure::Hatch, -2, red), false, FreshId },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Goes straight to the model, so the starting brush is stored as it stands, without the
        // controller's choice of id. The design mode belongs to the document, which all cases
        // share, so each case sets it anew.
        model->SetBackgroundBrush(c.current);
        document->SetThemeDesignMode(c.designMode);
        events.clear();
        controller->ClearDirty();
        controller->SetBackgroundBrush(c.given);
        // Checked before the outcomes part, because the page becomes dirty even when the brush
        // stays the same.
        EXPECT_TRUE(controller->IsDirty());
        const GXBrushConfigure& stored = model->GetBackgroundBrush();
        if (c.outcome == Nothing) {
            EXPECT_TRUE(events.empty());
            EXPECT_EQ(c.current.m_ID, stored.m_ID);
            EXPECT_TRUE(stored.IsSame(c.current));
            continue;
        }
        // The given fill with the stored id put in, so that this comparison is about the fill
        // alone; the id is checked separately below.
        GXBrushConfigure fill(c.given);
        fill.m_ID = stored.m_ID;
        EXPECT_TRUE(stored.IsSame(fill));
        if (c.outcome == KeptId) {
            EXPECT_EQ(c.given.m_ID, stored.m_ID);
        } else {
            EXPECT_GE(stored.m_ID, 0);
            EXPECT_NE(c.current.m_ID, stored.m_ID);
            EXPECT_NE(c.given.m_ID, stored.m_ID);
        }
        // The ids in the event are the current one and the one actually stored, not the one given:
        // for "no id" the second number is the fresh id and not -1. The last -1 is the pointer.
        EXPECT_EQ((AttributesLines {
                      "brush " + std::to_string(c.current.m_ID) + " " + std::to_string(stored.m_ID) + " -1",
                      kWholePage }),
            events);
    }
}

} // namespace
