// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace brevenor::format {

// `text` without Unicode format characters (general category Cf): bidi embeddings, overrides,
// isolates and marks (U+202A–U+202E, U+2066–U+2069, U+200E, U+200F, U+061C), zero-width
// spaces and joiners, soft hyphens, byte-order marks and tag characters. Such characters are
// invisible, yet they reorder or hide what is shown, so a symbol could be made to read as another
// one. Every text from the backend and the account server passes through here before anything
// shows it. A joiner inside an emoji sequence goes too: the emoji then show one by one, which
// keeps every character the peer sent in sight.
QString withoutFormatCharacters(QString text);

} // namespace brevenor::format
