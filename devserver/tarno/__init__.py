"""The local organisation server: prosody plus the organisation's own program
and application server, for tests and for running the messenger on one machine."""
