/*
 * Builds the drawer's row of components, lays them out from left to right and switches their
 * state. The components live in a map keyed by their DrawerComponent number. initComponents fills
 * the map, and the layout and state changes look components up in it and pass over absent ones, so
 * they do nothing useful before it has run.
 */
#include "DrawerInterface.h"

#include "CAtlString.h"
#include "IAnnotationResource.h"

namespace {

boost::shared_ptr<GXImage> DrawerInterfaceImage(const wchar_t* name)
{
    // With no resource object the image is null, and the buttons are still created.
    return pAnnotationResource_G ? pAnnotationResource_G->GetImage(CAtlString(name))
                                 : boost::shared_ptr<GXImage>();
}

} // namespace

void DrawerInterface::initComponents()
{
    const RectF square(0, 0, ComponentInfo::Side, ComponentInfo::Side);
    struct Made {
        int which;
        const wchar_t* image;
        const wchar_t* second;
        bool toggle;
    };
    // The order of these rows does not matter for the layout, which follows the numeric values of
    // the first column.
    const Made made[] = {
        { Gridlines, L"showgridlines_button", L"showgridlines_diabled_button", false },
        { Coordinates, L"coordinates_button", L"coordinates_disabled_button", false },
        { Numbers, L"shownumbers_button", L"shownumbers_disabled_button", false },
        { Labels, L"hidelabels_button", L"hidelabels_disabled_button", true },
        { BestFit, L"linebestfit_button", L"linebestfit_disabled_button", false },
        { Spacer, nullptr, nullptr, false },
        { Minus, L"minus_button", L"minus_button_disabled", false },
        { Plus, L"plus_button", L"plus_button_disabled", false },
        { Pan, L"pan_button", L"pan_disabled_button", false },
    };
    m_components.clear();
    for (const Made& m : made) {
        // A row without an image name stands for the spacer.
        if (!m.image) {
            m_components[m.which] = ComponentInfo::createSpacerButtonComponentInfo(square);
            continue;
        }
        const boost::shared_ptr<GXImage> image = DrawerInterfaceImage(m.image);
        const boost::shared_ptr<GXImage> second = DrawerInterfaceImage(m.second);
        m_components[m.which] = m.toggle
            ? ComponentInfo::createCustomToggleButtonComponentInfo(square, image, second)
            : ComponentInfo::createCustomButtonComponentInfo(square, image, second);
    }
    // These three begin switched on. The map entries are used unchecked because the loop above has
    // just made them.
    for (int which : { int(Gridlines), int(Numbers), int(Labels) })
        m_components[which]->state = ComponentInfo::Active;
}

void DrawerInterface::layoutComponents()
{
    // The spacer takes the width the other parts leave, so a width of 800 gives it 516. This comes
    // before the loop because each position to its right depends on it.
    if (const boost::shared_ptr<ComponentInfo> spacer = component(Spacer))
        spacer->rect.Width = width - 284;
    float left = 6;
    for (int which = 0; which < ComponentCount; ++which) {
        const boost::shared_ptr<ComponentInfo> c = component(which);
        if (!c)
            continue;
        c->rect.X = left;
        c->rect.Y = 11;
        // The next component starts after a gap of 6: one at 6 that is 30 wide puts its neighbour
        // at 42.
        left = c->rect.X + c->rect.Width + 6;
    }
}

void DrawerInterface::setActive(DrawerComponent which, bool on)
{
    const boost::shared_ptr<ComponentInfo> c = component(which);
    // A disabled component stays disabled, whatever is asked for here.
    if (c && c->state != ComponentInfo::Disabled)
        c->state = on ? ComponentInfo::Active : ComponentInfo::Normal;
}

boost::shared_ptr<ComponentInfo> DrawerInterface::component(int which) const
{
    // Using find keeps a lookup of an unknown number from adding an empty entry to the map.
    const auto found = m_components.find(which);
    return found == m_components.end() ? boost::shared_ptr<ComponentInfo>() : found->second;
}
