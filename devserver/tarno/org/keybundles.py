"""The end-to-end key bundles the organisation keeps for its accounts and
groups (seeded as "key_bundles": owner to the hex of a serialised private
bundle): an account gets its own private bundle, a friend's public half,
and the private bundle of a group it belongs to."""

from ..schema import pb
from .iqs import Refusal, handles

NO_BUNDLE = 5


def _private_bundle(request, owner):
    data = request.store.key_bundle(owner)
    if data is None:
        return None
    bundle = pb.E2EKeysPrivateBundle()
    bundle.ParseFromString(data)
    return bundle


def _answer(response, bundle):
    response.result.return_code = 0 if bundle is not None else NO_BUNDLE
    response.result.description = "" if bundle is not None else "no key bundle"
    return response


def _fill_private(target, bundle):
    if bundle is None:
        # The head says why; the required bundle travels empty.
        target.IdentityKey.SetInParent()
        target.SignedKey.SetInParent()
        for key in (target.IdentityKey, target.SignedKey):
            key.publicKey, key.privateKey = b"", b""
        return
    target.CopyFrom(bundle)


@handles("/protocol/xmpp/iq/keysbundlequery", None)
def own_bundle(request, _query):
    response = pb.E2EKeyBundleQueryResponse()
    bundle = _private_bundle(request, request.account)
    _fill_private(response.keybundle, bundle)
    return _answer(response, bundle)


@handles("/protocol/xmpp/iq/friendkeysbundlequery", pb.FriendE2EKeyBundleQueryRequest)
def friend_bundle(request, query):
    response = pb.FriendE2EKeyBundleQueryResponse()
    bundle = _private_bundle(request, query.username)
    target = response.keybundle
    target.IdentityKey.publicKey = bundle.IdentityKey.publicKey if bundle else b""
    target.SignedKey.publicKey = bundle.SignedKey.publicKey if bundle else b""
    for key in (bundle.OneTimePreKeys if bundle else []):
        target.OneTimePreKeys.add().publicKey = key.publicKey
    return _answer(response, bundle)


@handles("/protocol/xmpp/iq/mucroomkeysbundlequery", pb.MucroomE2EKeyBundleQueryRequest)
def group_bundle(request, query):
    if request.store.group_role(query.mucroom, request.account) is None:
        raise Refusal("forbidden", "not a member of the group")
    response = pb.MucroomE2EKeyBundleQueryResponse()
    bundle = _private_bundle(request, query.mucroom)
    _fill_private(response.keybundle, bundle)
    return _answer(response, bundle)
