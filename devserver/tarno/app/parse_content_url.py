"""The link article request: the client posts a message's links as the form
field "content_url" and gets the article behind the first one the server
knows. The server knows its demo pages; any other link has no article."""

import logging
import re
from urllib.parse import parse_qs

from .routes import route

log = logging.getLogger("parse-content-url")

NO_CONTENT = 2
NO_ARTICLE = 3

LINK = re.compile(r"https?://[^\s]+")

# The demo pages, by address.
PAGES = {
    "https://news.tarno.test/welcome": {
        "title": "Welcome to Tarnovelix",
        "description": "How the organisation's messenger works, in five minutes.",
        "title_img_url": "demo/welcome-cover",
    },
    "https://news.tarno.test/office-hours": {
        "title": "Office hours",
        "description": "Who is in the office when, and how to book a room.",
        "title_img_url": "demo/office-cover",
    },
}


@route("POST", "/app/parse_content_url")
async def parse_content_url(request, context):  # noqa: ARG001 - no account is needed
    text = parse_qs(await request.text()).get("content_url", [""])[0]
    if not text.strip():
        return {"return_code": NO_CONTENT, "description": "content_url is missing"}
    for link in LINK.findall(text):
        page = PAGES.get(link.rstrip(".,;:!?)"))
        if page is not None:
            return {"return_code": 0, "description": "",
                    "article_info": dict(page, content_url=link.rstrip(".,;:!?)"))}
    log.info("no article for the links asked for")
    return {"return_code": NO_ARTICLE, "description": "no article behind the link"}
