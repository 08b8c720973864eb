// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdlib>
#include <memory>

// Replies, events and errors from xcb are malloc'd and the caller's to free.
struct TXcbFree {
    void operator()(void* p) const { std::free(p); }
};
template <typename T> using TXcbReply = std::unique_ptr<T, TXcbFree>;
