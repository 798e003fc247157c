#pragma once

#include <QString>
#include <QWidget>
#include <functional>

class QPushButton;

namespace kubrio::store {
class DataModule;
}

namespace kubrio::labs {

// "Fazer cópia de segurança" and "Restaurar cópia" for the whole lab library, under the menu.
class LibraryBackupBar : public QWidget {
  Q_OBJECT
 public:
  struct makeHooks {
    std::function<store::DataModule*()> database;
    std::function<void(const QString&)> showMessage;
    std::function<void()> reloadLists;  // after a restore
    // File dialogs; tests answer them. An empty answer means cancelled.
    std::function<QString(const QString& suggested)> chooseBackupTarget;
    std::function<QString()> chooseRestoreSource;
  };

  explicit LibraryBackupBar(makeHooks hooks, QWidget* parent = nullptr);
  // Tests put their answers in place of the file dialogs.
  void setChoosers(std::function<QString(const QString&)> target, std::function<QString()> source);

  void backup();
  void restore();

 private:
  makeHooks hooks_;
};

}  // namespace kubrio::labs
