"""The two loopback object stores of a run: a bucket store and a chunk store."""
