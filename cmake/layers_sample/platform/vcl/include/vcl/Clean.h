// A public header as the check accepts it: the toolkit only in comments and strings
// (QWidget, Qt::UserRole), names that merely contain Q and a capital.
#pragma once

/* QPainter in a block comment,
   over two lines: QImage */
inline const char *kText = "QWidget in a string";
inline const char kQuote = '"';
inline constexpr int kQuestion = MB_ICONQUESTION;
class TQueue;
namespace vcl::qt {
class Image;
}
