#include "crypto/sm4.h"

#include <openssl/crypto.h>

#include <array>
#include <climits>
#include <cstring>

#if defined(__x86_64__)
#include <cpuid.h>
#include <immintrin.h>
#define TVX_SM4_VECTOR_LANES 1
#endif

// The block cipher is written here rather than taken through EVP: every
// stored value is a pass of its own of a few blocks, where EVP's per-pass
// set-up cost as much as the blocks, and its generic rounds look up and
// rotate byte by byte where four word tables do a round in four look-ups.
// A batch of values runs side by side: 4 in tables, 8 or 16 in vector
// registers.

namespace {

using Word = std::uint32_t;

constexpr int kKeyMaterialSize = 2 * kSm4BlockSize;
constexpr int kRounds = 32;
// Its padded form must still have an int size.
constexpr int kLargestPlain = INT_MAX - kSm4BlockSize;

constexpr unsigned char kSbox[256] = {
    0xd6, 0x90, 0xe9, 0xfe, 0xcc, 0xe1, 0x3d, 0xb7, 0x16, 0xb6, 0x14, 0xc2, 0x28, 0xfb, 0x2c, 0x05,
    0x2b, 0x67, 0x9a, 0x76, 0x2a, 0xbe, 0x04, 0xc3, 0xaa, 0x44, 0x13, 0x26, 0x49, 0x86, 0x06, 0x99,
    0x9c, 0x42, 0x50, 0xf4, 0x91, 0xef, 0x98, 0x7a, 0x33, 0x54, 0x0b, 0x43, 0xed, 0xcf, 0xac, 0x62,
    0xe4, 0xb3, 0x1c, 0xa9, 0xc9, 0x08, 0xe8, 0x95, 0x80, 0xdf, 0x94, 0xfa, 0x75, 0x8f, 0x3f, 0xa6,
    0x47, 0x07, 0xa7, 0xfc, 0xf3, 0x73, 0x17, 0xba, 0x83, 0x59, 0x3c, 0x19, 0xe6, 0x85, 0x4f, 0xa8,
    0x68, 0x6b, 0x81, 0xb2, 0x71, 0x64, 0xda, 0x8b, 0xf8, 0xeb, 0x0f, 0x4b, 0x70, 0x56, 0x9d, 0x35,
    0x1e, 0x24, 0x0e, 0x5e, 0x63, 0x58, 0xd1, 0xa2, 0x25, 0x22, 0x7c, 0x3b, 0x01, 0x21, 0x78, 0x87,
    0xd4, 0x00, 0x46, 0x57, 0x9f, 0xd3, 0x27, 0x52, 0x4c, 0x36, 0x02, 0xe7, 0xa0, 0xc4, 0xc8, 0x9e,
    0xea, 0xbf, 0x8a, 0xd2, 0x40, 0xc7, 0x38, 0xb5, 0xa3, 0xf7, 0xf2, 0xce, 0xf9, 0x61, 0x15, 0xa1,
    0xe0, 0xae, 0x5d, 0xa4, 0x9b, 0x34, 0x1a, 0x55, 0xad, 0x93, 0x32, 0x30, 0xf5, 0x8c, 0xb1, 0xe3,
    0x1d, 0xf6, 0xe2, 0x2e, 0x82, 0x66, 0xca, 0x60, 0xc0, 0x29, 0x23, 0xab, 0x0d, 0x53, 0x4e, 0x6f,
    0xd5, 0xdb, 0x37, 0x45, 0xde, 0xfd, 0x8e, 0x2f, 0x03, 0xff, 0x6a, 0x72, 0x6d, 0x6c, 0x5b, 0x51,
    0x8d, 0x1b, 0xaf, 0x92, 0xbb, 0xdd, 0xbc, 0x7f, 0x11, 0xd9, 0x5c, 0x41, 0x1f, 0x10, 0x5a, 0xd8,
    0x0a, 0xc1, 0x31, 0x88, 0xa5, 0xcd, 0x7b, 0xbd, 0x2d, 0x74, 0xd0, 0x12, 0xb8, 0xe5, 0xb4, 0xb0,
    0x89, 0x69, 0x97, 0x4a, 0x0c, 0x96, 0x77, 0x7e, 0x65, 0xb9, 0xf1, 0x09, 0xc5, 0x6e, 0xc6, 0x84,
    0x18, 0xf0, 0x7d, 0xec, 0x3a, 0xdc, 0x4d, 0x20, 0x79, 0xee, 0x5f, 0x3e, 0xd7, 0xcb, 0x39, 0x48,
};

constexpr Word kFamilyKey[4] = {0xa3b1bac6, 0x56aa3350, 0x677d9197, 0xb27022dc};

constexpr Word rotl(Word x, int n) { return (x << n) | (x >> (32 - n)); }

// The round's linear map after the S-box, per byte position: table t holds
// the map of a word whose only non-zero byte is the S-box output at byte t
// (0 the highest), so a round is the XOR of four look-ups.
using RoundTables = std::array<std::array<Word, 256>, 4>;

constexpr RoundTables makeRoundTables()
{
    RoundTables tables{};
    for (int t = 0; t < 4; ++t) {
        for (int x = 0; x < 256; ++x) {
            const Word b = Word(kSbox[x]) << (24 - 8 * t);
            tables[size_t(t)][size_t(x)] = b ^ rotl(b, 2) ^ rotl(b, 10) ^ rotl(b, 18) ^ rotl(b, 24);
        }
    }
    return tables;
}

constexpr RoundTables kRoundTables = makeRoundTables();

Word substitute(Word x)
{
    return Word(kSbox[x >> 24]) << 24 | Word(kSbox[(x >> 16) & 0xff]) << 16 | Word(kSbox[(x >> 8) & 0xff]) << 8
           | Word(kSbox[x & 0xff]);
}

Word loadWord(const unsigned char *bytes)
{
    return Word(bytes[0]) << 24 | Word(bytes[1]) << 16 | Word(bytes[2]) << 8 | Word(bytes[3]);
}

void storeWord(Word w, unsigned char *bytes)
{
    bytes[0] = (unsigned char)(w >> 24);
    bytes[1] = (unsigned char)(w >> 16);
    bytes[2] = (unsigned char)(w >> 8);
    bytes[3] = (unsigned char)w;
}

void expandKey(const unsigned char *key, Word *roundKeys)
{
    Word k[4];
    for (int i = 0; i < 4; ++i)
        k[i] = loadWord(key + 4 * i) ^ kFamilyKey[i];
    for (int i = 0; i < kRounds; ++i) {
        Word ck = 0;
        for (int j = 0; j < 4; ++j)
            ck = ck << 8 | Word(((4 * i + j) * 7) & 0xff);
        const Word b = substitute(k[1] ^ k[2] ^ k[3] ^ ck);
        const Word next = k[0] ^ b ^ rotl(b, 13) ^ rotl(b, 23);
        roundKeys[i] = next;
        k[0] = k[1];
        k[1] = k[2];
        k[2] = k[3];
        k[3] = next;
    }
    OPENSSL_cleanse(k, sizeof k);
}

Word roundFunction(Word x)
{
    return kRoundTables[0][x >> 24] ^ kRoundTables[1][(x >> 16) & 0xff] ^ kRoundTables[2][(x >> 8) & 0xff]
           ^ kRoundTables[3][x & 0xff];
}

// Blocks in lanes side by side: one block's rounds depend each on the one
// before, but the lanes' do not, so the processor overlaps them. x[w][l] is
// word w of lane l's block. Deciphering is enciphering with the round keys
// in reverse (step -1).
constexpr int kLanes = 4;

template <int Lanes>
void runRounds(const Word *roundKeys, int step, Word (&x)[4][Lanes])
{
    const Word *rk = step > 0 ? roundKeys : roundKeys + kRounds - 1;
    for (int i = 0; i < kRounds; i += 4, rk += 4 * step) {
        for (int l = 0; l < Lanes; ++l)
            x[0][l] ^= roundFunction(x[1][l] ^ x[2][l] ^ x[3][l] ^ rk[0]);
        for (int l = 0; l < Lanes; ++l)
            x[1][l] ^= roundFunction(x[2][l] ^ x[3][l] ^ x[0][l] ^ rk[step]);
        for (int l = 0; l < Lanes; ++l)
            x[2][l] ^= roundFunction(x[3][l] ^ x[0][l] ^ x[1][l] ^ rk[2 * step]);
        for (int l = 0; l < Lanes; ++l)
            x[3][l] ^= roundFunction(x[0][l] ^ x[1][l] ^ x[2][l] ^ rk[3 * step]);
    }
}

#ifdef TVX_SM4_VECTOR_LANES
// Sixteen lanes in vector registers where the processor has them: the
// S-box is an affine map, an inversion in the field of the AES S-box and a
// second affine map (GFNI does each for 64 bytes at once), the linear map
// four rotations. The maps are the SM4 ones carried into that field.
constexpr int kVectorLanes = 16;
constexpr long long kSboxInwardMap = 0x4c287db91a22505dLL;
constexpr int kSboxInwardConstant = 0x3e;
constexpr long long kSboxOutwardMap = static_cast<long long>(0xf3ab34a974a6b589ULL);
constexpr int kSboxOutwardConstant = 0xd3;

// x0 ^= L(S(x1 ^ x2 ^ x3 ^ rk)).
__attribute__((target("avx512f,avx512bw,gfni"))) inline __m512i vectorRound(__m512i x0, __m512i x1, __m512i x2,
                                                                            __m512i x3, Word rk)
{
    // 0x96 XORs the three inputs.
    __m512i t = _mm512_ternarylogic_epi32(x1, x2, x3, 0x96);
    t = _mm512_xor_si512(t, _mm512_set1_epi32(int(rk)));
    t = _mm512_gf2p8affine_epi64_epi8(t, _mm512_set1_epi64(kSboxInwardMap), kSboxInwardConstant);
    t = _mm512_gf2p8affineinv_epi64_epi8(t, _mm512_set1_epi64(kSboxOutwardMap), kSboxOutwardConstant);
    const __m512i l = _mm512_ternarylogic_epi32(t, _mm512_rol_epi32(t, 2), _mm512_rol_epi32(t, 10), 0x96);
    return _mm512_ternarylogic_epi32(x0, l, _mm512_xor_si512(_mm512_rol_epi32(t, 18), _mm512_rol_epi32(t, 24)),
                                     0x96);
}

__attribute__((target("avx512f,avx512bw,gfni"))) void runVectorRounds(const Word *roundKeys, int step,
                                                                     Word (&x)[4][kVectorLanes])
{
    __m512i x0 = _mm512_loadu_si512(x[0]);
    __m512i x1 = _mm512_loadu_si512(x[1]);
    __m512i x2 = _mm512_loadu_si512(x[2]);
    __m512i x3 = _mm512_loadu_si512(x[3]);
    const Word *rk = step > 0 ? roundKeys : roundKeys + kRounds - 1;
    for (int i = 0; i < kRounds; i += 4, rk += 4 * step) {
        x0 = vectorRound(x0, x1, x2, x3, rk[0]);
        x1 = vectorRound(x1, x2, x3, x0, rk[step]);
        x2 = vectorRound(x2, x3, x0, x1, rk[2 * step]);
        x3 = vectorRound(x3, x0, x1, x2, rk[3 * step]);
    }
    _mm512_storeu_si512(x[0], x0);
    _mm512_storeu_si512(x[1], x1);
    _mm512_storeu_si512(x[2], x2);
    _mm512_storeu_si512(x[3], x3);
}

bool hasVectorRounds()
{
    static const bool has = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw")
                            && __builtin_cpu_supports("gfni");
    return has;
}

// The same sixteen lanes, as two groups of eight in 256-bit registers,
// where the processor has AES rounds on them but not the field
// instructions above: the S-box is the AES one between two affine maps,
// each map two nibble look-ups of a byte shuffle, and the AES round's row
// shift is undone by a third shuffle.
constexpr int kAesLanes = 8;

// Sixteen bytes in each 128-bit half.
#define TVX_SM4_BOTH_HALVES(a, b, c, d, e, f, g, h, i, j, k, l, m, n, o, p)                                          \
    _mm256_setr_epi8(a, b, c, d, e, f, g, h, i, j, k, l, m, n, o, p, a, b, c, d, e, f, g, h, i, j, k, l, m, n, o, p)

// x0 ^= L(S(x1 ^ x2 ^ x3 ^ rk)).
__attribute__((target("avx2,aes,vaes"))) inline __m256i aesRound(__m256i x0, __m256i x1, __m256i x2, __m256i x3,
                                                                   Word rk)
{
    const __m256i lowNibble = _mm256_set1_epi8(0x0f);
    const __m256i inwardLow = TVX_SM4_BOTH_HALVES(0x3e, 0xb2, 0x0e, 0x82, 0xbb, 0x37, 0x8b, 0x07, 0xa1, 0x2d, 0x91,
                                              0x1d, 0x24, 0xa8, 0x14, 0x98);
    const __m256i inwardHigh = TVX_SM4_BOTH_HALVES(0x00, 0xdc, 0x2e, 0xf2, 0xc5, 0x19, 0xeb, 0x37, 0x08, 0xd4, 0x26,
                                               0xfa, 0xcd, 0x11, 0xe3, 0x3f);
    const __m256i outwardLow = TVX_SM4_BOTH_HALVES(0x6c, 0xd4, 0xa6, 0x1e, 0x52, 0xea, 0x98, 0x20, 0x0b, 0xb3, 0xc1,
                                               0x79, 0x35, 0x8d, 0xff, 0x47);
    const __m256i outwardHigh = TVX_SM4_BOTH_HALVES(0x00, 0xe0, 0x50, 0xb0, 0x9d, 0x7d, 0xcd, 0x2d, 0xc0, 0x20, 0x90,
                                                0x70, 0x5d, 0xbd, 0x0d, 0xed);
    const __m256i unshiftRows = TVX_SM4_BOTH_HALVES(0, 13, 10, 7, 4, 1, 14, 11, 8, 5, 2, 15, 12, 9, 6, 3);
    // Each word's bytes turned by 8, 16 and 24 bits.
    const __m256i turn8 = TVX_SM4_BOTH_HALVES(3, 0, 1, 2, 7, 4, 5, 6, 11, 8, 9, 10, 15, 12, 13, 14);
    const __m256i turn16 = TVX_SM4_BOTH_HALVES(2, 3, 0, 1, 6, 7, 4, 5, 10, 11, 8, 9, 14, 15, 12, 13);
    const __m256i turn24 = TVX_SM4_BOTH_HALVES(1, 2, 3, 0, 5, 6, 7, 4, 9, 10, 11, 8, 13, 14, 15, 12);

    __m256i t = _mm256_xor_si256(_mm256_xor_si256(x1, x2), _mm256_xor_si256(x3, _mm256_set1_epi32(int(rk))));
    t = _mm256_xor_si256(_mm256_shuffle_epi8(inwardLow, _mm256_and_si256(t, lowNibble)),
                         _mm256_shuffle_epi8(inwardHigh, _mm256_and_si256(_mm256_srli_epi16(t, 4), lowNibble)));
    t = _mm256_shuffle_epi8(_mm256_aesenclast_epi128(t, _mm256_setzero_si256()), unshiftRows);
    t = _mm256_xor_si256(_mm256_shuffle_epi8(outwardLow, _mm256_and_si256(t, lowNibble)),
                         _mm256_shuffle_epi8(outwardHigh, _mm256_and_si256(_mm256_srli_epi16(t, 4), lowNibble)));
    // t ^ (t <<< 2) ^ (t <<< 10) ^ (t <<< 18) ^ (t <<< 24), the middle three
    // as one turn by 2 of t ^ (t <<< 8) ^ (t <<< 16).
    const __m256i middle = _mm256_xor_si256(
        t, _mm256_xor_si256(_mm256_shuffle_epi8(t, turn8), _mm256_shuffle_epi8(t, turn16)));
    const __m256i l = _mm256_xor_si256(
        _mm256_xor_si256(t, _mm256_shuffle_epi8(t, turn24)),
        _mm256_or_si256(_mm256_slli_epi32(middle, 2), _mm256_srli_epi32(middle, 30)));
    return _mm256_xor_si256(x0, l);
}

#undef TVX_SM4_BOTH_HALVES

// Two groups of eight, so that one group's rounds overlap the other's.
__attribute__((target("avx2,aes,vaes"))) void runAesRounds(const Word *roundKeys, int step,
                                                            Word (&x)[4][kVectorLanes])
{
    __m256i a[4];
    __m256i b[4];
    for (int w = 0; w < 4; ++w) {
        a[w] = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(x[w]));
        b[w] = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(x[w] + kAesLanes));
    }
    const Word *rk = step > 0 ? roundKeys : roundKeys + kRounds - 1;
    for (int i = 0; i < kRounds; i += 4, rk += 4 * step) {
        a[0] = aesRound(a[0], a[1], a[2], a[3], rk[0]);
        b[0] = aesRound(b[0], b[1], b[2], b[3], rk[0]);
        a[1] = aesRound(a[1], a[2], a[3], a[0], rk[step]);
        b[1] = aesRound(b[1], b[2], b[3], b[0], rk[step]);
        a[2] = aesRound(a[2], a[3], a[0], a[1], rk[2 * step]);
        b[2] = aesRound(b[2], b[3], b[0], b[1], rk[2 * step]);
        a[3] = aesRound(a[3], a[0], a[1], a[2], rk[3 * step]);
        b[3] = aesRound(b[3], b[0], b[1], b[2], rk[3 * step]);
    }
    for (int w = 0; w < 4; ++w) {
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(x[w]), a[w]);
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(x[w] + kAesLanes), b[w]);
    }
}

bool hasAesRounds()
{
    // Not every compiler can name the 256-bit AES rounds to its built-in
    // check; the processor's own feature word says (leaf 7, ECX bit 9).
    static const bool has = [] {
        unsigned a = 0, b = 0, c = 0, d = 0;
        return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("aes") && __get_cpuid_count(7, 0, &a, &b, &c, &d)
               && (c & (1u << 9)) != 0;
    }();
    return has;
}

bool hasSixteenLanes() { return hasVectorRounds() || hasAesRounds(); }

void runRounds(const Word *roundKeys, int step, Word (&x)[4][kVectorLanes])
{
    if (hasVectorRounds())
        runVectorRounds(roundKeys, step, x);
    else
        runAesRounds(roundKeys, step, x);
}

#endif

template <int Lanes>
void loadLane(const unsigned char *block, int lane, Word (&x)[4][Lanes])
{
    for (int w = 0; w < 4; ++w)
        x[w][lane] = loadWord(block + 4 * w);
}

// The output takes the words in reverse order.
template <int Lanes>
void storeLane(const Word (&x)[4][Lanes], int lane, unsigned char *block)
{
    for (int w = 0; w < 4; ++w)
        storeWord(x[3 - w][lane], block + 4 * w);
}

void xorInto(unsigned char *block, const unsigned char *with)
{
    for (int i = 0; i < kSm4BlockSize; ++i)
        block[i] ^= with[i];
}

// Block `index` of a value's padded plain text.
void paddedBlock(const unsigned char *plain, int size, int index, unsigned char *block)
{
    const int at = index * kSm4BlockSize;
    const int taken = size - at < kSm4BlockSize ? size - at : kSm4BlockSize;
    std::memcpy(block, plain + at, size_t(taken));
    std::memset(block + taken, kSm4BlockSize - taken, size_t(kSm4BlockSize - taken));
}

// Each lane takes the next value once its own is done, so lanes stay busy
// however the sizes differ. A lane's chain is the IV, then its last cipher
// block, kept as words; only a value's last (padded) block is copied out.
template <int Lanes>
void encryptInLanes(const Word *roundKeys, const unsigned char *iv, const Sm4KeyedCipher::Value *values, int count)
{
    struct Lane {
        const Sm4KeyedCipher::Value *value = nullptr;
        int block = 0;
        int blocks = 0;
    } lanes[Lanes];
    Word ivWords[4];
    for (int w = 0; w < 4; ++w)
        ivWords[w] = loadWord(iv + 4 * w);
    Word chain[4][Lanes] = {};
    Word x[4][Lanes] = {};
    unsigned char padded[kSm4BlockSize];
    int next = 0;
    for (;;) {
        bool busy = false;
        for (int l = 0; l < Lanes; ++l) {
            Lane &lane = lanes[l];
            if (!lane.value && next < count) {
                lane.value = &values[next++];
                lane.block = 0;
                lane.blocks = Sm4KeyedCipher::encryptedSize(lane.value->size) / kSm4BlockSize;
                for (int w = 0; w < 4; ++w)
                    chain[w][l] = ivWords[w];
            }
            if (!lane.value)
                continue;
            busy = true;
            const auto *plain = reinterpret_cast<const unsigned char *>(lane.value->plain);
            const unsigned char *words = plain + lane.block * kSm4BlockSize;
            if (lane.block == lane.blocks - 1) {
                paddedBlock(plain, lane.value->size, lane.block, padded);
                words = padded;
            }
            for (int w = 0; w < 4; ++w)
                x[w][l] = loadWord(words + 4 * w) ^ chain[w][l];
        }
        if (!busy)
            break;
        runRounds(roundKeys, 1, x);
        for (int l = 0; l < Lanes; ++l) {
            Lane &lane = lanes[l];
            if (!lane.value)
                continue;
            auto *to = reinterpret_cast<unsigned char *>(lane.value->out) + lane.block * kSm4BlockSize;
            // The output takes the words in reverse order.
            for (int w = 0; w < 4; ++w) {
                chain[w][l] = x[3 - w][l];
                storeWord(chain[w][l], to + 4 * w);
            }
            if (++lane.block == lane.blocks)
                lane.value = nullptr;
        }
    }
    OPENSSL_cleanse(padded, sizeof padded);
    OPENSSL_cleanse(chain, sizeof chain);
    OPENSSL_cleanse(x, sizeof x);
}

// chains[0] is the block before the group, then the group's own cipher
// blocks, kept before the output (which may be the input) overwrites them.
template <int Lanes>
void decryptInLanes(const Word *roundKeys, const unsigned char *iv, const unsigned char *in, int size,
                    unsigned char *to)
{
    unsigned char chains[Lanes + 1][kSm4BlockSize];
    std::memcpy(chains[0], iv, kSm4BlockSize);
    Word x[4][Lanes] = {};
    for (int at = 0; at < size; at += Lanes * kSm4BlockSize) {
        const int blocks = (size - at) / kSm4BlockSize < Lanes ? (size - at) / kSm4BlockSize : Lanes;
        for (int l = 0; l < blocks; ++l) {
            std::memcpy(chains[l + 1], in + at + l * kSm4BlockSize, kSm4BlockSize);
            loadLane(chains[l + 1], l, x);
        }
        runRounds(roundKeys, -1, x);
        for (int l = 0; l < blocks; ++l) {
            unsigned char *block = to + at + l * kSm4BlockSize;
            storeLane(x, l, block);
            xorInto(block, chains[l]);
        }
        std::memcpy(chains[0], chains[blocks], kSm4BlockSize);
    }
    OPENSSL_cleanse(x, sizeof x);
}

}  // namespace

Sm4KeyedCipher::Sm4KeyedCipher(const QByteArray &keyMaterial)
{
    if (keyMaterial.size() >= kKeyMaterialSize)
        setUp(keyMaterial.constData(), keyMaterial.constData() + kSm4BlockSize);
}

Sm4KeyedCipher::Sm4KeyedCipher(const char *key, int keySize, const char *iv, int ivSize)
{
    if (keySize == kSm4BlockSize && ivSize == kSm4BlockSize)
        setUp(key, iv);
}

void Sm4KeyedCipher::setUp(const char *key, const char *iv)
{
    expandKey(reinterpret_cast<const unsigned char *>(key), m_roundKeys);
    std::memcpy(m_iv, iv, kSm4BlockSize);
    m_valid = true;
}

Sm4KeyedCipher::~Sm4KeyedCipher()
{
    OPENSSL_cleanse(m_roundKeys, sizeof m_roundKeys);
    OPENSSL_cleanse(m_iv, sizeof m_iv);
}

bool Sm4KeyedCipher::encrypt(const char *plain, int size, char *out) const
{
    const Value value{plain, size, out};
    return encryptAll(&value, 1);
}

bool Sm4KeyedCipher::encryptAll(const Value *values, int count, Lanes lanes) const
{
    if (!m_valid)
        return false;
    for (int i = 0; i < count; ++i) {
        if (values[i].size < 0 || values[i].size > kLargestPlain)
            return false;
    }
    // A single value has no neighbour to share the rounds with.
#ifdef TVX_SM4_VECTOR_LANES
    if (lanes == Lanes::Fastest && count >= kVectorLanes && hasSixteenLanes())
        encryptInLanes<kVectorLanes>(m_roundKeys, m_iv, values, count);
    else
#endif
    if (count > 1)
        encryptInLanes<kLanes>(m_roundKeys, m_iv, values, count);
    else
        encryptInLanes<1>(m_roundKeys, m_iv, values, count);
    return true;
}

bool Sm4KeyedCipher::decrypt(const char *cipher, int size, char *out, int *plainSize) const
{
    if (!m_valid || size <= 0 || size % kSm4BlockSize != 0)
        return false;
    const auto *in = reinterpret_cast<const unsigned char *>(cipher);
    auto *to = reinterpret_cast<unsigned char *>(out);
    // CBC deciphers the blocks of one value side by side; a value of one
    // block has no neighbour to share the rounds with.
    if (size == kSm4BlockSize)
        decryptInLanes<1>(m_roundKeys, m_iv, in, size, to);
    else
        decryptInLanes<kLanes>(m_roundKeys, m_iv, in, size, to);
    // Every padding byte is compared, without an early way out.
    const int pad = to[size - 1];
    unsigned bad = unsigned(pad == 0) | unsigned(pad > kSm4BlockSize);
    for (int i = 1; i <= kSm4BlockSize; ++i)
        bad |= unsigned(i <= pad) & unsigned(to[size - i] != pad);
    if (bad)
        return false;
    *plainSize = size - pad;
    return true;
}

bool Sm4KeyedCipher::encrypt(const QByteArray &plain, QByteArray &cipher) const
{
    if (!m_valid || plain.size() > kLargestPlain)
        return false;
    QByteArray result(encryptedSize(plain.size()), Qt::Uninitialized);
    encrypt(plain.constData(), plain.size(), result.data());
    cipher = result;
    return true;
}

bool Sm4KeyedCipher::decrypt(const QByteArray &cipher, QByteArray &plain) const
{
    QByteArray result(cipher.size(), Qt::Uninitialized);
    int plainSize = 0;
    if (!decrypt(cipher.constData(), cipher.size(), result.data(), &plainSize)) {
        OPENSSL_cleanse(result.data(), size_t(result.size()));
        return false;
    }
    result.truncate(plainSize);
    plain = result;
    return true;
}

bool sm4CbcEncrypt(const QByteArray &key, const QByteArray &iv, const QByteArray &plain,
                   QByteArray &cipher)
{
    return Sm4KeyedCipher(key.constData(), key.size(), iv.constData(), iv.size()).encrypt(plain, cipher);
}

bool sm4CbcDecrypt(const QByteArray &key, const QByteArray &iv, const QByteArray &cipher,
                   QByteArray &plain)
{
    return Sm4KeyedCipher(key.constData(), key.size(), iv.constData(), iv.size()).decrypt(cipher, plain);
}

bool sm4CbcEncrypt(const SecretBytes &key, const SecretBytes &iv, const QByteArray &plain,
                   QByteArray &cipher)
{
    return Sm4KeyedCipher(key.constData(), key.size(), iv.constData(), iv.size()).encrypt(plain, cipher);
}

bool sm4CbcDecrypt(const SecretBytes &key, const SecretBytes &iv, const QByteArray &cipher,
                   QByteArray &plain)
{
    return Sm4KeyedCipher(key.constData(), key.size(), iv.constData(), iv.size()).decrypt(cipher, plain);
}

bool sm4EncryptWithKey(const QByteArray &input, QByteArray &output, const QByteArray &keyMaterial)
{
    return Sm4KeyedCipher(keyMaterial).encrypt(input, output);
}

bool sm4DecryptWithKey(const QByteArray &input, QByteArray &output, const QByteArray &keyMaterial)
{
    return Sm4KeyedCipher(keyMaterial).decrypt(input, output);
}
