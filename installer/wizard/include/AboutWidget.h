#pragma once

// The painted panel of the about, reading and wait-for-disc dialogs: a
// picture stretched over the whole panel with a title and a text column
// laid over it.

#include <QPixmap>
#include <QWidget>

class QGridLayout;
class QLabel;
class QSpacerItem;
class QTextBrowser;

class AboutWidget : public QWidget {
    Q_OBJECT
public:
    explicit AboutWidget(QWidget* parent = nullptr);

    void SetBackground(const QPixmap& picture);
    void SetTopOffset(unsigned long offset);
    void SetLeftOffset(unsigned long offset);
    void SetMiddleSpace(unsigned long space);
    void SetTitle(const QString& title);
    // Rich text; links go to AboutLinks, never into the browser itself.
    void SetText(const QString& text);
    // Appends a widget to the text column, below what is there.
    void AddWidget(QWidget* widget);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QGridLayout* layout;
    QLabel* titleLabel;
    QTextBrowser* textBrowser;
    QSpacerItem* leftSpacer;
    QSpacerItem* topSpacer;
    QSpacerItem* middleSpacer;
    QPixmap background;
    quint32 nextRow = 0;
};
