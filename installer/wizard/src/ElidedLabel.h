#pragma once

// A one-line label for text from outside (an item title, a file name): shown
// as plain text, never markup, and shortened in the middle with "..." when it
// does not fit, the whole text then being its tool tip. It asks for no more
// width than a few characters, so a long name never widens its dialog.

#include <QLabel>

class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget* parent = nullptr);

    void SetFullText(const QString& text);
    const QString& FullText() const { return fullText; }
    // Whether the text shown is shortened.
    bool IsElided() const { return text() != fullText; }

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void updateShown();

    QString fullText;
};
