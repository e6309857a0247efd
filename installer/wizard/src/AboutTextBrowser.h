#pragma once

// The About text's view. The text comes from the gallery set's
// configuration and the installer may run as root, so the view loads
// nothing from anywhere: only pictures of the program's own resources
// ("qrc:") and small pictures written into the text ("data:"). Any other
// picture, style sheet or page shows as nothing; local paths are never
// opened (a FIFO or /dev/zero named in the text would stall or fill memory).

#include <QTextBrowser>

class AboutTextBrowser : public QTextBrowser {
    Q_OBJECT
public:
    // Largest "data:" address taken, and the largest side of a picture.
    static constexpr int MaxDataUrlLength = 1 << 20;
    static constexpr int MaxPictureSide = 2048;

    explicit AboutTextBrowser(QWidget* parent = nullptr);

    QVariant loadResource(int type, const QUrl& name) override;
};
