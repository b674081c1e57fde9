// The data-file scrambler: hides the bytes of shipped data files. Keyless: the transform
// depends only on each byte's position and on the total length of the file, so a prefix can
// be descrambled on its own when the total length is known.
#pragma once

// Scrambles the first `length` bytes of buf in place. Nothing for length <= 0 or a null buf.
void oxEncrypt(unsigned char* buf, int length);
// Descrambles the first `count` bytes (count -1: all `length`) of a buffer or file whose total
// scrambled length is `length`. Nothing for length <= 0, a null buf or count < -1; count is
// limited to length.
void oxDecrypt(unsigned char* buf, int length, int count = -1);
