#pragma once

#include <QByteArray>

#include <vector>

// Key bytes that never share their buffer: every copy is a copy of its
// own, and each is wiped (OPENSSL_cleanse) when dropped or cleared, so a
// key does not linger in freed memory. Bytes come in from a QByteArray by
// copy; they go out only through toByteArray(), for a caller that must hand
// them on (the databases' key, for one).
class SecretBytes {
public:
    SecretBytes() = default;
    SecretBytes(const QByteArray &bytes);  // NOLINT: taking a copy is the point
    SecretBytes(const char *bytes, int size);
    static SecretBytes ofSize(int size);  // zero-filled
    SecretBytes(const SecretBytes &other) = default;
    SecretBytes(SecretBytes &&other) noexcept;
    SecretBytes &operator=(const SecretBytes &other);
    SecretBytes &operator=(SecretBytes &&other) noexcept;
    ~SecretBytes();

    void clear();
    bool isEmpty() const { return m_bytes.empty(); }
    int size() const { return int(m_bytes.size()); }
    const char *constData() const { return m_bytes.data(); }
    char *data() { return m_bytes.data(); }

    SecretBytes left(int count) const;
    SecretBytes mid(int position, int count = -1) const;
    SecretBytes &append(const SecretBytes &more);
    QByteArray toByteArray() const;

    // In constant time for equal sizes.
    bool operator==(const SecretBytes &other) const;
    bool operator!=(const SecretBytes &other) const { return !(*this == other); }

private:
    std::vector<char> m_bytes;
};
