// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace kubrio::firmware {

// Flash layout of the kit module: boot loader, kit firmware and the fixed data files.
inline constexpr auto kBootFile = "Firmwares/boot_v1.7.bin";
inline constexpr auto kInitDataFile = "Firmwares/esp_init_data_default.bin";
inline constexpr auto kBlankFile = "Firmwares/blank.bin";
// The module's 8 Mbit flash.
inline constexpr qint64 kFlashSize = 1024 * 1024;

// One file and the flash address it is written at; the file is relative to the work folder.
struct FlashRegion {
  quint32 address = 0;
  QString file;
};

// The kit's image in esptool's command-line order. firmwareFile: the stored file name of the
// kit firmware, inside the Firmwares folder.
QList<FlashRegion> kitFlashLayout(const QString& firmwareFile);
// "0x01000": the address as the command line writes it.
QString flashAddressText(quint32 address);

// Every reason the image cannot be written: a file missing or empty, a file running past the
// end of the flash or into the next one's area. Empty when it can be written.
QStringList checkFlashImage(const QString& workDir, const QList<FlashRegion>& regions,
                            qint64 flashSize = kFlashSize);

}  // namespace kubrio::firmware
