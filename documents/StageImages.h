#pragma once
#include <QList>
#include <QPixmap>

namespace Documents {

// The stage image list of the document windows, indexed as the grids'
// "idx:N" pictures: 0 execution, 1 consideration, 2 agreement, 3 signing,
// 4 familiarisation, 5 registration, 7 returned in agreement, 8 returned in
// signing (6 is not used and stays blank).
const QList<QPixmap> &stageImages();

} // namespace Documents
