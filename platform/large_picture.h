#pragma once
// Pictures drawn larger, for a window shown many times its size (the projector
// view). Where a picture box is given `picture` and the view enlarges it by
// more than a quarter, the box shows `large` instead, a file of the same kind
// whose picture is `scale` times as wide and high, brought to the exact size
// smoothly; in the window and at small factors it shows `picture`. A large
// file is decoded only when a box first shows it. Call before the windows open.
#include "platform/byte_block.h"

void add_large_picture(ByteBlock picture, ByteBlock large, int scale);
