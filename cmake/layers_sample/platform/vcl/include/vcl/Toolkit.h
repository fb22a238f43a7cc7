// A public header that names the toolkit in every way the check refuses.
#pragma once

#include <QImage>

#include "vcl/qt/Graphics.h"

class QWidget;
inline constexpr int kRole = Qt::UserRole;
std::unique_ptr<QPixmap> pixmap;
