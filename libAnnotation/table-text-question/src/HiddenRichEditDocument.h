#pragma once

// The document of every hidden edit control. Text reaches those controls
// from pages, the clipboard and gallery items; Qt's own document opens any
// local path such markup names (an image, a background, a style sheet), so
// a FIFO blocks and /dev/zero is read until memory runs out. Nothing named
// by markup is loaded here: images are a blank pixel, style sheets empty.

#include <QTextDocument>

class HiddenRichEditDocument : public QTextDocument {
public:
    explicit HiddenRichEditDocument(QObject* parent = nullptr);

protected:
    QVariant loadResource(int type, const QUrl& name) override;
};
