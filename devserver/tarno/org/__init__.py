"""The organisation program: the organisation's own behaviour beside prosody."""
