#include "Win32Gui.h"

#include <QColor>
#include <QPalette>

DWORD GetSysColor(int index)
{
    QPalette::ColorGroup group = QPalette::Current;
    QPalette::ColorRole role;
    switch (index) {
    case 2: // active caption
    case 10: // active border
        role = QPalette::Shadow;
        break;
    case 5: // window
        role = QPalette::Base;
        break;
    case 7: // menu text
        role = QPalette::Text;
        break;
    case 11: // inactive border
        group = QPalette::Inactive;
        role = QPalette::Window;
        break;
    case 12: // application work space
        role = QPalette::Window;
        break;
    case 15: // button face
        role = QPalette::Button;
        break;
    case 16: // button shadow
        role = QPalette::Dark;
        break;
    case 18: // button text
        role = QPalette::ButtonText;
        break;
    case 20: // button highlight
        role = QPalette::Highlight;
        break;
    default:
        return 0;
    }
    // A default palette is the application's.
    const QColor color = QPalette().brush(group, role).color();
    return static_cast<DWORD>(color.red()) | static_cast<DWORD>(color.green()) << 8
        | static_cast<DWORD>(color.blue()) << 16;
}

HDC GetDC(HWND)
{
    return nullptr;
}

int ReleaseDC(HWND, QPaintDevice*)
{
    return 0;
}
