/*
 * Lays out the wizard's main area: a horizontal splitter with tabs for categories and languages on
 * one side, and the list of changes above the totals on the other. The constructor builds it all
 * once, and CreateTreeView gives the four trees the same look. The trees, the native names box and
 * the spacer stay in members, through which MainWindow attaches models, signals and sizes.
 */
#include "MainWidget.h"

#include "GSTreeView.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QSpacerItem>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

MainWidget::MainWidget(QWidget* parent)
    : QWidget(parent)
{
    setMinimumHeight(300);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);

    splitter = new QSplitter(Qt::Horizontal, this);
    auto* tabs = new QTabWidget(splitter);
    tabs->setObjectName(QStringLiteral("tabWidget"));
    // Starts without a parent because its pane is created further down; setParent there hands over
    // the ownership.
    auto* frame = new QFrame();
    frame->setFrameShape(QFrame::StyledPanel);

    categoriesView = CreateTreeView(tabs, QStringLiteral("treeViewCategories"));
    languagesView = CreateTreeView(tabs, QStringLiteral("treeViewLanguages"));
    summaryView = CreateTreeView(frame, QStringLiteral("treeViewActions"));
    totalsView = CreateTreeView(frame, QStringLiteral("treeViewTotal"));
    summaryView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    totalsView->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    totalsView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The totals do without scroll bars, so they must fit as a whole; MainWindow sets the minimum
    // width for that.
    totalsView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    tabs->addTab(categoriesView, QCoreApplication::translate("MainWidget", "Content"));
    auto* languagesPage = new QWidget();
    auto* languagesLayout = new QVBoxLayout(languagesPage);
    languagesLayout->setContentsMargins(0, 0, 0, 0);
    languagesLayout->setSpacing(0);
    // The view was created under the tab widget and moves to a page of its own, so that the check
    // box can sit below it in the same tab.
    languagesView->setParent(languagesPage);
    languagesLayout->addWidget(languagesView);
    nativeNamesBox
        = new QCheckBox(QCoreApplication::translate("MainWidget", "Show native names"), languagesPage);
    nativeNamesBox->setObjectName(QStringLiteral("checkBoxNativeNames"));
    languagesLayout->addWidget(nativeNamesBox);
    tabs->addTab(languagesPage, QCoreApplication::translate("MainWidget", "Languages"));

    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    frameLayout->setSpacing(0);
    frameLayout->addWidget(summaryView);
    frameLayout->addWidget(totalsView);

    auto* pane = new QWidget(splitter);
    auto* paneLayout = new QVBoxLayout(pane);
    paneLayout->setContentsMargins(0, 0, 0, 0);
    paneLayout->setSpacing(0);
    // Has no size yet; MainWindow::showEvent sets its height once the trees have a geometry.
    summarySpacer = new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Minimum);
    paneLayout->addItem(summarySpacer);
    auto* summaryLabel = new QLabel(QCoreApplication::translate("MainWidget", "Summary of Changes"), pane);
    summaryLabel->setObjectName(QStringLiteral("labelSummary"));
    paneLayout->addWidget(summaryLabel);
    frame->setParent(pane);
    paneLayout->addWidget(frame);

    // Both already have the splitter as parent. Adding them in this order fixes the tabs at index
    // 0 and the pane at 1, which the calls below rely on.
    splitter->addWidget(tabs);
    splitter->addWidget(pane);
    // Qt weighs these factors with the widgets' initial sizes, so 5 to 3 is not an exact ratio of
    // widths.
    splitter->setStretchFactor(0, 5);
    splitter->setStretchFactor(1, 3);
    splitter->setCollapsible(0, false);
    outer->addWidget(splitter);
}

GSTreeView* MainWidget::CreateTreeView(QWidget* parent, const QString& objectName)
{
    auto* view = new GSTreeView(parent);
    view->setObjectName(objectName);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    policy.setHorizontalStretch(0);
    policy.setVerticalStretch(0);
    view->setSizePolicy(policy);
    view->setAutoScroll(true);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setTabKeyNavigation(true);
    view->setProperty("showDropIndicator", QVariant(false));
    view->setIndentation(20);
    view->setRootIsDecorated(false);
    // The user cannot open or fold branches, so the code must expand them; MainWindow does so for
    // three of the trees after each model reset.
    view->setItemsExpandable(false);
    view->setAllColumnsShowFocus(true);
    view->setFrameShadow(QFrame::Plain);
    view->setFrameShape(QFrame::NoFrame);
    view->setSelectionMode(QAbstractItemView::NoSelection);
    view->header()->setVisible(false);
    view->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    QFont font = view->font();
    // A font sized in pixels reports a point size of -1, so each unit needs its own branch: 9 pt
    // becomes 10 pt, 12 px becomes 13 px.
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() + 1);
    else
        font.setPixelSize(font.pixelSize() + 1);
    view->setFont(font);
    return view;
}
