"""Group votes and reviews: members create them, answer them and read them;
their originator alone closes and deletes them. Each new one is announced in
the group's chat as a numbered "muc_vote" or "muc_review" message. Results
leave the server only as far as the record's visible_personnel lets the
asking member see them."""

import logging
import re
import uuid

from ..schema import encode, pb
from . import conversations, messages, wire
from .iqs import Refusal, handles

log = logging.getLogger("grouptasks")

# Ids start past 32 bits so every client path carries the whole width.
FIRST_ID = (1 << 32) + 5

SUBJECT = (2, 1000)
OPTIONS = (2, 15)
OPTION_MAX = 100
ATTACHMENTS_MAX = 5
FEEDBACK_MAX = 300
ITEMS_MAX = 20
ITEM_NAME_MAX = 20

NOT_FOUND, INVALID, CLOSED = 1, 3, 4

VOTE, REVIEW = "vote", "review"


class Declined(Exception):
    """A refusal that the answer's result head carries."""

    def __init__(self, code, text):
        super().__init__(text)
        self.code = code
        self.text = text


def _answer(response_type, fill=None):
    response = response_type()
    response.result.return_code = 0
    response.result.description = ""
    if fill is not None:
        fill(response)
    return response


def _declined(response_type, declined):
    response = response_type()
    response.result.return_code = declined.code
    response.result.description = declined.text
    return response


def _member_role(request, group):
    role = request.store.group_role(group, request.account)
    if role is None:
        raise Refusal("forbidden", "not a member of the group")
    return role


def _task(request, kind, group, task_id):
    _member_role(request, group)
    row = request.store.db.execute("SELECT * FROM group_tasks WHERE id = ? AND kind = ? AND group_id = ?",
                                   (task_id, kind, group)).fetchone()
    if row is None:
        raise Declined(NOT_FOUND, "no such %s in the group" % kind)
    return row


def _originator_only(request, row):
    if row["originator"] != request.account:
        raise Refusal("forbidden", "only the originator may do that")


def _check_subject(subject):
    if not SUBJECT[0] <= len(subject.strip()) <= SUBJECT[1]:
        raise Declined(INVALID, "the subject needs %d to %d characters" % SUBJECT)


def _check_attachments(attachments):
    if len(attachments) > ATTACHMENTS_MAX:
        raise Declined(INVALID, "at most %d attachments" % ATTACHMENTS_MAX)


def _check_feedback(feedback):
    if len(feedback.strip()) > FEEDBACK_MAX:
        raise Declined(INVALID, "feedback of at most %d characters" % FEEDBACK_MAX)


def score_range(max_score):
    """(form, lower, upper) of a range text; form None for neither form."""
    if re.fullmatch(r"[0-9]*-[0-9]*", max_score):
        lower, upper = max_score.split("-")
        if all(re.fullmatch(r"100|[0-9]{1,2}", bound) for bound in (lower, upper)) and int(lower) < int(upper):
            return "numbers", int(lower), int(upper)
        return None, None, None
    if re.fullmatch(r"[a-zA-Z]-[a-zA-Z]", max_score):
        lower, upper = max_score[0], max_score[2]
        if lower != upper and lower.isupper() == upper.isupper():
            return "letters", min(lower, upper), max(lower, upper)
    return None, None, None


def score_fits(max_score, score):
    form, lower, upper = score_range(max_score)
    if form == "numbers":
        return bool(re.fullmatch(r"[0-9]{1,3}", score)) and lower <= int(score) <= upper
    if form == "letters":
        return len(score) == 1 and lower <= score <= upper
    return bool(score)


def _sees_results(request, row, role, visibility):
    if visibility == pb.ALL:
        return True
    if row["originator"] == request.account:
        return True
    return visibility == pb.MUCOWNER_AND_ADMINISTRATOR and role in ("owner", "manager")


def _next_id(store):
    row = store.db.execute("SELECT MAX(id) AS top FROM group_tasks").fetchone()
    return max(row["top"] or 0, FIRST_ID - 1) + 1


def _announce(request, group, originator, kind, card):
    """The group chat message that tells the members of a new vote or review."""
    program, settings, store = request.program, request.settings, request.store
    message_id = "org-" + str(uuid.uuid4())
    room = "%s@%s" % (group, settings["muc_host"])
    stanza = wire.element(wire.COMPONENT_NS, "message", {"type": "groupchat", "id": message_id, "to": room})
    wire.child(stanza, wire.COMPONENT_NS, "body", text=encode(card))
    wire.child(stanza, wire.PROPERTIES_NS, "properties")
    for name, value in (("message.prop.type", "message.prop.type.ctrl"), ("message.prop.ctrl.msgtype", kind),
                        ("message.prop.chattype", "group"), ("message.prop.id", message_id),
                        ("message.prop.with", room), ("message.prop.destroy", "never_burn")):
        wire.set_property(stanza, name, value)
    row = store.append_message(conversations.group(group), message_id, originator, False,
                               messages._stamper(stanza, room, "%s/%s" % (room, originator)))
    for member in store.group_members(group):
        program.send_stanza(program.deliver(member + "@" + settings["domain"], row["content"]))


def _create(request, kind, record, card, msgtype):
    store = request.store
    with store.transaction():
        task_id = _next_id(store)
        setattr(record, "muc_%s_id" % kind, task_id)
        record.originator = request.account
        record.status = pb.Running
        store.db.execute("INSERT INTO group_tasks VALUES (?, ?, ?, ?, ?, ?)",
                         (task_id, kind, record.mucroomname, request.account, pb.Running,
                          record.SerializeToString()))
    setattr(card, "muc_%s_id" % kind, task_id)
    _announce(request, record.mucroomname, request.account, msgtype, card)
    log.info("%s %d created in %s by %s", kind, task_id, record.mucroomname, request.account)
    return task_id


def _answers(store, task_id, answer_type):
    found = []
    for row in store.db.execute("SELECT * FROM group_task_answers WHERE task = ? ORDER BY member", (task_id,)):
        answer = answer_type()
        answer.ParseFromString(row["answer"])
        found.append((row["member"], answer))
    return found


def _save_answer(store, task_id, member, answer):
    store.db.execute("INSERT INTO group_task_answers VALUES (?, ?, ?) ON CONFLICT (task, member) "
                     "DO UPDATE SET answer = excluded.answer", (task_id, member, answer.SerializeToString()))


def _close(request, kind, query, task_id):
    row = _task(request, kind, query.mucroomname, task_id)
    _originator_only(request, row)
    with request.store.transaction():
        request.store.db.execute("UPDATE group_tasks SET status = ? WHERE id = ?", (pb.Closed, task_id))


def _delete(request, kind, query, task_id):
    row = _task(request, kind, query.mucroomname, task_id)
    _originator_only(request, row)
    with request.store.transaction():
        request.store.db.execute("DELETE FROM group_task_answers WHERE task = ?", (task_id,))
        request.store.db.execute("DELETE FROM group_tasks WHERE id = ?", (task_id,))


def _refusing(response_type):
    """Turns a Declined of the handler into the answer's return code."""
    def wrap(function):
        def handler(request, query):
            try:
                return function(request, query)
            except Declined as declined:
                log.info("declined for %s: %s", request.account, declined.text)
                return _declined(response_type, declined)
        return handler
    return wrap


# Votes

def _vote_info(request, row, role):
    info = pb.MucVoteInfo()
    info.ParseFromString(row["record"])
    info.status = row["status"]
    answers = _answers(request.store, row["id"], pb.UserMucVoteResult)
    counts = [0] * len(info.option_list)
    for member, answer in answers:
        for index in answer.option_index:
            counts[index] += 1
        if member == request.account:
            info.result.my_voted_result.CopyFrom(answer)
    if _sees_results(request, row, role, info.visible_personnel):
        info.result.total_count = len(answers)
        info.result.option_count.extend(counts)
        for _member, answer in answers:
            info.result.user_vote_result_list.add().CopyFrom(answer)
    return info


@handles("/protocol/xmpp/iq/mucvote#create", pb.MucVoteCreateRequest)
@_refusing(pb.MucVoteCreateResponse)
def create_vote(request, query):
    _member_role(request, query.mucroomname)
    _check_subject(query.subject)
    options = [option.strip() for option in query.option_list]
    if not OPTIONS[0] <= len(options) <= OPTIONS[1]:
        raise Declined(INVALID, "a vote needs %d to %d options" % OPTIONS)
    if any(not option or len(option) > OPTION_MAX for option in options) or len(set(options)) != len(options):
        raise Declined(INVALID, "options are distinct texts of 1 to %d characters" % OPTION_MAX)
    if not 1 <= query.max_user_option_count <= len(options):
        raise Declined(INVALID, "a member chooses 1 to %d options" % len(options))
    _check_attachments(query.attachment_list)
    record = pb.MucVoteInfo(mucroomname=query.mucroomname, subject=query.subject.strip(),
                            max_user_option_count=query.max_user_option_count,
                            visible_personnel=query.visible_personnel)
    record.option_list.extend(options)
    record.attachment_list.extend(query.attachment_list)
    card = pb.MucVoteMessageInfo(subject=record.subject, max_user_option_count=record.max_user_option_count,
                                 visible_personnel=record.visible_personnel)
    card.option_list.extend(options)
    card.attachment_list.extend(query.attachment_list)
    task_id = _create(request, VOTE, record, card, "muc_vote")
    return _answer(pb.MucVoteCreateResponse, lambda response: setattr(response, "muc_vote_id", task_id))


@handles("/protocol/xmpp/iq/mucvote#vote", pb.MucVoteRequest)
@_refusing(pb.MucVoteResponse)
def answer_vote(request, query):
    row = _task(request, VOTE, query.mucroomname, query.muc_vote_id)
    if row["status"] != pb.Running:
        raise Declined(CLOSED, "the vote is closed")
    record = pb.MucVoteInfo()
    record.ParseFromString(row["record"])
    indexes = list(query.my_voted_result.option_index)
    if not 1 <= len(indexes) <= record.max_user_option_count or len(set(indexes)) != len(indexes) \
            or any(index >= len(record.option_list) for index in indexes):
        raise Declined(INVALID, "1 to %d distinct options of the vote" % record.max_user_option_count)
    _check_feedback(query.my_voted_result.feedback)
    answer = pb.UserMucVoteResult()
    answer.CopyFrom(query.my_voted_result)
    answer.voter = request.account
    with request.store.transaction():
        _save_answer(request.store, row["id"], request.account, answer)
    return _answer(pb.MucVoteResponse)


# Reviews

def _review_info(request, row, role):
    info = pb.MucReviewInfo()
    info.ParseFromString(row["record"])
    info.status = row["status"]
    answers = _answers(request.store, row["id"], pb.UserMucReviewResult)
    for member, answer in answers:
        if member == request.account:
            info.result.my_review_result.CopyFrom(answer)
    if _sees_results(request, row, role, info.visible_personnel):
        info.result.total_count = len(answers)
        for _member, answer in answers:
            info.result.user_review_result_list.add().CopyFrom(answer)
    return info


@handles("/protocol/xmpp/iq/mucreview#create", pb.MucReviewCreateRequest)
@_refusing(pb.MucReviewCreateResponse)
def create_review(request, query):
    _member_role(request, query.mucroomname)
    _check_subject(query.subject)
    _check_attachments(query.attachment_list)
    items = list(query.muc_review_item_list)
    names = [item.name.strip() for item in items]
    if len(items) > ITEMS_MAX or any(not name or len(name) > ITEM_NAME_MAX for name in names) \
            or len(set(names)) != len(names):
        raise Declined(INVALID, "at most %d items with distinct names of 1 to %d characters"
                       % (ITEMS_MAX, ITEM_NAME_MAX))
    if any(score_range(item.max_score)[0] is None for item in items):
        raise Declined(INVALID, "an item's range is two numbers or two letters")
    record = pb.MucReviewInfo(mucroomname=query.mucroomname, subject=query.subject.strip(),
                              visible_personnel=query.visible_personnel)
    record.attachment_list.extend(query.attachment_list)
    for number, item in enumerate(items):
        record.muc_review_item_list.add(item_id=number, name=item.name.strip(), max_score=item.max_score)
    card = pb.MucReviewMessageInfo(subject=record.subject, visible_personnel=record.visible_personnel)
    card.attachment_list.extend(query.attachment_list)
    task_id = _create(request, REVIEW, record, card, "muc_review")
    return _answer(pb.MucReviewCreateResponse, lambda response: setattr(response, "muc_review_id", task_id))


@handles("/protocol/xmpp/iq/mucreview#review", pb.MucReviewRequest)
@_refusing(pb.MucReviewResponse)
def answer_review(request, query):
    row = _task(request, REVIEW, query.mucroomname, query.muc_review_id)
    if row["status"] != pb.Running:
        raise Declined(CLOSED, "the review is closed")
    record = pb.MucReviewInfo()
    record.ParseFromString(row["record"])
    ranges = {item.item_id: item.max_score for item in record.muc_review_item_list}
    given = {score.item_id: score.current_score for score in query.my_reviewed_result.muc_review_item_list}
    if len(given) != len(query.my_reviewed_result.muc_review_item_list) or set(given) != set(ranges) \
            or any(not score_fits(ranges[item], score) for item, score in given.items()):
        raise Declined(INVALID, "one valid score for every item")
    feedback = query.my_reviewed_result.feedback
    _check_feedback(feedback)
    if not ranges and not feedback.strip():
        raise Declined(INVALID, "a review without items needs a comment")
    answer = pb.UserMucReviewResult()
    answer.CopyFrom(query.my_reviewed_result)
    answer.reviewer = request.account
    with request.store.transaction():
        _save_answer(request.store, row["id"], request.account, answer)
    return _answer(pb.MucReviewResponse)


# Reading, closing and deleting work alike for both kinds.

def _register_common(kind, info_of, pb_name):
    base = "/protocol/xmpp/iq/muc%s#" % kind
    id_field = "muc_%s_id" % kind

    def message(suffix):
        return getattr(pb, "Muc%s%s" % (pb_name, suffix))

    @handles(base + "query", message("InfoQueryRequest"))
    @_refusing(message("InfoQueryResponse"))
    def query(request, query):
        row = _task(request, kind, query.mucroomname, getattr(query, id_field))
        info = info_of(request, row, _member_role(request, query.mucroomname))
        return _answer(message("InfoQueryResponse"),
                       lambda response: getattr(response, "muc_%s_info" % kind).CopyFrom(info))

    @handles(base + "list", message("InfoListRequest"))
    @_refusing(message("InfoListResponse"))
    def listing(request, query):
        role = _member_role(request, query.mucroomname)
        response = _answer(message("InfoListResponse"))
        records = getattr(response, "muc_%s_list" % kind)
        for row in request.store.db.execute("SELECT * FROM group_tasks WHERE kind = ? AND group_id = ? ORDER BY id",
                                            (kind, query.mucroomname)).fetchall():
            records.add().CopyFrom(info_of(request, row, role))
        return response

    @handles(base + "close", message("CloseRequest"))
    @_refusing(message("CloseResponse"))
    def close(request, query):
        _close(request, kind, query, getattr(query, id_field))
        return _answer(message("CloseResponse"))

    @handles(base + "delete", message("DeleteRequest"))
    @_refusing(message("DeleteResponse"))
    def delete(request, query):
        _delete(request, kind, query, getattr(query, id_field))
        return _answer(message("DeleteResponse"))


_register_common(VOTE, _vote_info, "Vote")
_register_common(REVIEW, _review_info, "Review")
