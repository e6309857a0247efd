#pragma once

// The hidden, parentless edit controls of the text helper and the text
// object. Sizes reach them as ints: values from a page (1e30, NaN) must not
// overflow the conversion, so every width and height is held to what a Qt
// widget can take before a control sees it. Their documents load nothing
// that markup names (HiddenRichEditDocument.h).

#include "HiddenRichEditDocument.h"

#include <QTextEdit>
#include <cmath>
#include <memory>

constexpr int HiddenRichEditMaxExtent = 16777215;

// 1 to 16,777,215; NaN gives 800.
inline int HiddenRichEditExtent(double value)
{
    if (std::isnan(value))
        return 800;
    if (value < 1)
        return 1;
    if (value > HiddenRichEditMaxExtent)
        return HiddenRichEditMaxExtent;
    return int(value);
}

// A control of width by height (held as above), wrapping at its width when
// wrap, never shown.
inline std::unique_ptr<QTextEdit> MakeHiddenRichEdit(double width, double height, bool wrap)
{
    std::unique_ptr<QTextEdit> edit(new QTextEdit);
    edit->setDocument(new HiddenRichEditDocument(edit.get()));
    edit->setAttribute(Qt::WA_DontShowOnScreen);
    edit->setAcceptRichText(true);
    const int w = HiddenRichEditExtent(width);
    edit->resize(w, HiddenRichEditExtent(height));
    if (wrap) {
        edit->setLineWrapMode(QTextEdit::FixedPixelWidth);
        edit->setLineWrapColumnOrWidth(w);
    } else {
        edit->setLineWrapMode(QTextEdit::NoWrap);
    }
    return edit;
}

// Lays the control out completely: shown and hidden once, far off screen.
inline void HiddenRichEditForceLayout(QTextEdit* edit)
{
    const QPoint where = edit->pos();
    edit->move(-2147483647 - 1, -2147483647 - 1);
    edit->show();
    edit->hide();
    edit->move(where);
}
