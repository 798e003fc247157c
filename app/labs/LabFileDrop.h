// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QStringList>
#include <functional>

class QMimeData;

namespace kubrio::labs {

// Lets `.kubrio-lab` files be dropped on a window: the window accepts such drags and hands the
// dropped files' paths over, all at once.
class LabFileDrop : public QObject {
  Q_OBJECT
 public:
  using Dropped = std::function<void(const QStringList& paths)>;

  LabFileDrop(QWidget* window, Dropped dropped);

  // The local `.kubrio-lab` files a drag carries.
  static QStringList labFiles(const QMimeData* data);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  Dropped dropped_;
};

}  // namespace kubrio::labs
