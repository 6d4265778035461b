#pragma once
// Styles module: the application's main image list. It has no behaviour.

#include <QImage>
#include <QList>

namespace qmr {

class TsData {
public:
    TsData();
    static constexpr int IconSize = 16;
    // The main image list; entries are addressed by position.
    const QList<QImage> &images() const { return images_; }
    QImage image(int index) const { return images_.value(index); }

private:
    QList<QImage> images_;
};

} // namespace qmr
