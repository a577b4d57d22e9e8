#pragma once

#include <QDataStream>
#include <QtGlobal>

// The blocks of the two settings records: a 32-bit block id followed by the
// block's values. Reading accepts every id in either record.
namespace Local {

// Applies one block whose id was just read; false on a stream failure or an
// unknown id. fileVersion is the framed file's format version.
bool readSettingBlock(quint32 blockId, QDataStream& stream, qint32 fileVersion);

// The machine-wide blocks of the settings file.
void writeMachineSettingBlocks(QDataStream& stream);
// The blocks of the user-settings file.
void writeUserSettingBlocks(QDataStream& stream);

// A regional-indicator letter of the old recent-emoji list becomes its flag.
quint64 convertOldEmojiCode(quint32 code);

}  // namespace Local
