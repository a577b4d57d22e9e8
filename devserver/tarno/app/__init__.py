"""The organisation's HTTPS application server."""
