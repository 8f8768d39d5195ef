// The executable's relative relocations are packed (DT_RELR: a bitmap of the words to adjust,
// about 1/40 of the table of 24-byte entries), which the C library reads only in an executable
// that asks for its GLIBC_ABI_DT_RELR version. This linker writes the packed table but not that
// version: the reference below asks for it. The symbol's value is never used.

extern const char pellak_packed_relocations_mark;
__asm__(".symver pellak_packed_relocations_mark, GLIBC_ABI_DT_RELR@GLIBC_ABI_DT_RELR");

const void* const volatile pellak_packed_relocations_reference = &pellak_packed_relocations_mark;
