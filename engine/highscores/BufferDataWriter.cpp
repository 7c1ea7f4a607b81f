/*
 * Appends bytes at the buffer's end, ignoring null data.
 */
#include "highscores/BufferDataWriter.h"

namespace VQ2 {

void BufferDataWriter::write(const char* data, int32_t length)
{
    if (data && length > 0)
        insert(end(), data, length);
}

} // namespace VQ2
