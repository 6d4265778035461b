#pragma once
// Styles module: the application's main image list. It has no behaviour.

#include <QImage>
#include <QList>

namespace qmr {

class TsData {
public:
    TsData();
    static constexpr int IconSize = 16;
    // An entry of the main image list, addressed by position.
    QImage image(int index) const { return images_.value(index); }

private:
    QList<QImage> images_;
};

} // namespace qmr
