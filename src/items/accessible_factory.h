// SPDX-License-Identifier: MIT
#pragma once

namespace brevenor {

// Puts this module's accessible interfaces in front of Qt's own, once per process: text fields
// that give a hidden password as mask characters, areas that a modal dialog makes inert, and
// text items that can be headings, which Qt's own interface reads as plain text. Safe to call
// more than once.
void installAccessibleInterfaces();

} // namespace brevenor
