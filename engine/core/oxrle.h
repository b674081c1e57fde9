// Run-length codec on byte buffers. Packets: a control byte c < 128 is followed by c + 1
// literal bytes; c >= 128 by one byte repeated c - 127 times.
#pragma once

// Both return the number of bytes written to dst, or -1 for bad arguments, a dst too small
// or (decoding) a packet cut off by the end of src. Bytes written before a failure stay.
int oxEncodeRLE(const unsigned char* src, int srcLength, unsigned char* dst, int capacity);
int oxDecodeRLE(const unsigned char* src, int srcLength, unsigned char* dst, int capacity);
