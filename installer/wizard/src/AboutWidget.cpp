/*
 * Shows a gallery's title and about text over a stretched background picture, with room below for
 * further widgets. A two-column grid does the placing: column 0 holds just the left spacer, and
 * column 1 stacks top spacer, title, middle spacer, text and then what AddWidget appends. The
 * offset setters resize the spacers, which moves the content without touching the widgets. Clicked
 * links leave through AboutLinks::Open.
 */
#include "AboutWidget.h"

#include "AboutLinks.h"
#include "AboutTextBrowser.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QSpacerItem>
#include <QTextBrowser>

AboutWidget::AboutWidget(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("AboutWidget"));
    setAutoFillBackground(false);

    layout = new QGridLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);

    titleLabel = new QLabel(this);
    titleLabel->setObjectName(QStringLiteral("labelGalleryName"));
    titleLabel->setAlignment(Qt::AlignHCenter);
    // The gallery name comes from the configuration: plain text.
    titleLabel->setTextFormat(Qt::PlainText);
    titleLabel->setWordWrap(true);

    textBrowser = new AboutTextBrowser(this);
    textBrowser->setObjectName(QStringLiteral("editAbout"));
    textBrowser->setReadOnly(true);
    // The browser follows no link itself, not even a file: one; a click is
    // handed to AboutLinks, which decides.
    textBrowser->setOpenLinks(false);
    textBrowser->setOpenExternalLinks(false);
    textBrowser->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse);
    textBrowser->setFrameShape(QFrame::NoFrame);
    textBrowser->setFrameShadow(QFrame::Plain);
    // Hidden until SetText supplies a text, so a gallery without one shows no empty box.
    textBrowser->hide();
    connect(textBrowser, &QTextBrowser::anchorClicked, this,
        [](const QUrl& url) { AboutLinks::Open(url.toString()); });

    leftSpacer = new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Minimum);
    topSpacer = new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Minimum);
    middleSpacer = new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Minimum);

    layout->addItem(leftSpacer, 0, 0);
    // nextRow moves on with each item placed in column 1, so AddWidget later continues directly
    // below the text.
    layout->addItem(topSpacer, nextRow++, 1);
    layout->addWidget(titleLabel, nextRow++, 1);
    layout->addItem(middleSpacer, nextRow++, 1);
    layout->addWidget(textBrowser, nextRow++, 1);
}

void AboutWidget::SetBackground(const QPixmap& picture)
{
    background = picture;
    // Layouts can't make the widget smaller than the picture, so paintEvent shows it at full size
    // or enlarged.
    setMinimumSize(picture.width(), picture.height());
}

void AboutWidget::SetTopOffset(unsigned long offset)
{
    topSpacer->changeSize(0, int(offset), QSizePolicy::Minimum, QSizePolicy::Minimum);
    // A spacer already in a layout does not announce its new size; without this call the old
    // geometry would stay in use.
    layout->invalidate();
}

void AboutWidget::SetLeftOffset(unsigned long offset)
{
    leftSpacer->changeSize(int(offset), 0, QSizePolicy::Minimum, QSizePolicy::Minimum);
    layout->invalidate();
}

void AboutWidget::SetMiddleSpace(unsigned long space)
{
    middleSpacer->changeSize(0, int(space), QSizePolicy::Minimum, QSizePolicy::Minimum);
    layout->invalidate();
}

void AboutWidget::SetTitle(const QString& title)
{
    titleLabel->setText(title);
}

void AboutWidget::SetText(const QString& text)
{
    // setText detects by itself whether the string is rich or plain text, so markup in the about
    // text takes effect, unlike in the title.
    textBrowser->setText(text);
    textBrowser->show();
}

void AboutWidget::AddWidget(QWidget* widget)
{
    layout->addWidget(widget, int(nextRow++), 1, 1, 1);
}

void AboutWidget::paintEvent(QPaintEvent* event)
{
    {
        // The inner block ends the painter before the base class handles the same event.
        QPainter painter(this);
        painter.drawPixmap(QRect(0, 0, width(), height()), background, background.rect());
    }
    QWidget::paintEvent(event);
}
