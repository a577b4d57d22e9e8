#include "crypto/sha256.h"

#include <gtest/gtest.h>

namespace {

TEST(Sha256, StandardVectors)
{
    // FIPS 180-2, appendix B: one block, and a message that fills two.
    EXPECT_EQ(sha256Hash("abc").toHex(), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(sha256Hash("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq").toHex(),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    EXPECT_EQ(sha256Hash(QByteArray()).toHex(), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    // Appendix B.3: a million "a", many blocks through one digest.
    EXPECT_EQ(sha256Hash(QByteArray(1000000, 'a')).toHex(),
              "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

}  // namespace
