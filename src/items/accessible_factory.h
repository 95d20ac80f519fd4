// SPDX-License-Identifier: MIT
#pragma once

namespace brevenor {

// Puts this module's accessible interfaces in front of Qt's own, once per process: text fields
// that give a hidden password as mask characters, areas that a modal dialog makes inert, and
// text items that keep the role they declare (a heading), which Qt would replace with plain
// text. Safe to call more than once.
void installAccessibleInterfaces();

} // namespace brevenor
