// SPDX-License-Identifier: GPL-3.0-or-later
// Whether a downloaded body is the kind of file its name asks for: a picture name takes a body
// that starts as a picture, a sound name one that starts as a sound. A server that answers a
// picture request with its error page (HTML, JSON) would otherwise have that page saved, and
// loaded, under the picture's name. Names of other kinds (scripts, text) are not sniffed; any
// answer typed text/html is refused for a media name.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

namespace qo::room {

// What a media name's extension says the file holds.
enum class MediaFamily { Picture, Sound, Movie, Other };

MediaFamily mediaFamilyOfName(QByteArrayView name);

// How many leading bytes of a body the check looks at.
inline constexpr qsizetype kMediaHeadBytes = 12;

// Why an answer is not to be saved under `name`: its Content-Type header value (`contentType`,
// empty when none) is text/html, or its first bytes (`head`, up to kMediaHeadBytes) begin no file
// of the name's family. `size` is the body's length, for the text. Nothing when it may be saved.
// The signatures are the few formats the client's decoders and players take, kept here rather
// than asked of the machine's MIME database, whose content varies between installations.
std::optional<QString> refusedMediaBody(QByteArrayView name, QByteArrayView contentType, QByteArrayView head,
                                        qint64 size);

} // namespace qo::room
