#pragma once

#include <QWidget>

class GSTreeView;
class QCheckBox;
class QSpacerItem;
class QSplitter;
class QString;

// The main window's centre: the "Content" and "Languages" tabs on the left,
// the summary of changes and its totals on the right.
class MainWidget : public QWidget {
public:
    explicit MainWidget(QWidget* parent = nullptr);

    GSTreeView* CategoriesView() const { return categoriesView; }
    GSTreeView* LanguagesView() const { return languagesView; }
    GSTreeView* SummaryView() const { return summaryView; }
    GSTreeView* TotalsView() const { return totalsView; }
    QCheckBox* NativeNamesBox() const { return nativeNamesBox; }
    QSplitter* Splitter() const { return splitter; }
    // Above the summary; sized on show so the summary lines up with the trees.
    QSpacerItem* SummarySpacer() const { return summarySpacer; }

    static GSTreeView* CreateTreeView(QWidget* parent, const QString& objectName);

private:
    GSTreeView* categoriesView;
    GSTreeView* languagesView;
    GSTreeView* summaryView;
    GSTreeView* totalsView;
    QCheckBox* nativeNamesBox;
    QSplitter* splitter;
    QSpacerItem* summarySpacer;
};
