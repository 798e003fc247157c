// SPDX-License-Identifier: GPL-3.0-or-later
#include "firmware/FlashImage.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace kubrio::firmware {

// The blank file at 0x7E000 limits the firmware, which starts at 0x01000, to 0x7D000 (512000)
// bytes.
QList<FlashRegion> kitFlashLayout(const QString& firmwareFile) {
  const QString blank = QString::fromLatin1(kBlankFile);
  return {{0x00000, QString::fromLatin1(kBootFile)},
          {0x01000, QStringLiteral("Firmwares/") + firmwareFile},
          {0xFC000, QString::fromLatin1(kInitDataFile)},
          {0xFB000, blank},
          {0xFE000, blank},
          {0x7E000, blank}};
}

QString flashAddressText(quint32 address) {
  return QStringLiteral("0x") +
         QString::number(address, 16).toUpper().rightJustified(5, QLatin1Char('0'));
}

QStringList checkFlashImage(const QString& workDir, const QList<FlashRegion>& regions,
                            qint64 flashSize) {
  struct Placed {
    qint64 start;
    qint64 end;
    QString file;
  };
  QStringList problems;
  std::vector<Placed> placed;
  const QDir work(workDir);
  const auto once = [&problems](const QString& problem) {
    if (!problems.contains(problem))
      problems << problem;  // one file may be written at several places
  };
  for (const FlashRegion& region : regions) {
    const QFileInfo info(work.filePath(region.file));
    if (!info.isFile()) {
      once(
          QCoreApplication::translate("FlashImage", "Arquivo não encontrado: %1").arg(region.file));
    } else if (info.size() == 0) {
      once(QCoreApplication::translate("FlashImage", "Arquivo vazio: %1").arg(region.file));
    } else if (region.address + info.size() > flashSize) {
      problems << QCoreApplication::translate("FlashImage",
                                              "%1 (%2 bytes em %3) passa do fim da flash de %4 KB.")
                      .arg(region.file)
                      .arg(info.size())
                      .arg(flashAddressText(region.address))
                      .arg(flashSize / 1024);
    } else {
      placed.push_back({region.address, region.address + info.size(), region.file});
    }
  }
  std::sort(placed.begin(), placed.end(),
            [](const Placed& a, const Placed& b) { return a.start < b.start; });
  for (std::size_t i = 1; i < placed.size(); ++i) {
    const Placed& before = placed[i - 1];
    if (before.end > placed[i].start) {
      problems << QCoreApplication::translate("FlashImage",
                                              "%1 (%2 bytes em %3) invade a área de %4 em %5.")
                      .arg(before.file)
                      .arg(before.end - before.start)
                      .arg(flashAddressText(static_cast<quint32>(before.start)))
                      .arg(placed[i].file)
                      .arg(flashAddressText(static_cast<quint32>(placed[i].start)));
    }
  }
  return problems;
}

}  // namespace kubrio::firmware
