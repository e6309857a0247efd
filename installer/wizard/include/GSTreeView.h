#pragma once

#include <QTreeView>

// A wizard tree view: no branch lines or arrows, and Space, Return or
// Enter toggle the current row exactly as a click does, because the views
// select and edit nothing and all checking is done by the models on
// clicked(). Row texts are drawn in their own direction (sizes and Latin
// titles keep their order right to left).
class GSTreeView : public QTreeView {
public:
    explicit GSTreeView(QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const override;
};
