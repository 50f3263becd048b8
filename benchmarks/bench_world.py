"""The pieces every request benchmark needs: a stand-in world (fixture) with one
user, organisation and space, and a VANTLE_HOME in which that user is logged in."""
import json
import os

# The example world's access token: a JWT naming the demo user, valid until 2100.
# The stand-in accepts it only because its fixture lists it.
EXAMPLES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "examples")
USER = "7d6e5f4a-3b2c-4d1e-8f9a-0b1c2d3e4f50"
ORG = "b0000000-0000-4000-8000-00000000b0b0"
SPACE = "b0000000-0000-4000-8000-0000000005ac"


def example_token():
    with open(os.path.join(EXAMPLES, "fixture.json")) as f:
        return json.load(f)["auth"]["access_tokens"][0]["token"]


def world(apps, extra=None):
    token = example_token()
    fixture = {
        "orgs": [{"guid": ORG, "name": "bench-org"}],
        "users": [{"guid": USER, "name": "demo@example.com", "email": "demo@example.com",
                   "account": "bench-account", "spaces": [SPACE]}],
        "spaces": [{"guid": SPACE, "name": "bench", "org": ORG, "apps": apps}],
        "auth": {"access_tokens": [{"token": token, "user": USER}],
                 "uaa_refresh_tokens": [{"token": "bench-uaa-refresh-token", "user": USER}],
                 "iam_refresh_tokens": [{"token": "bench-iam-refresh-token", "user": USER}]},
        "jobs": {"polls": {"NOT_STARTED": 0, "VALIDATING_SPEC": 0, "RUNNING": 0}},
    }
    fixture.update(extra or {})
    return fixture


def write_login(home, port):
    """The host CLI's two configuration files of a user logged in to the bench space."""
    token = example_token()
    cf_dir = os.path.join(home, ".vantle", ".cf")
    os.makedirs(cf_dir, exist_ok=True)
    local = lambda host: "http://%s:%d" % (host, port)
    with open(os.path.join(home, ".vantle", "config.json"), "w") as f:
        json.dump({"Region": "us-south", "IAMToken": "Bearer " + token,
                   "IAMRefreshToken": "bench-iam-refresh-token", "Locale": "en_US"}, f, indent=2)
    with open(os.path.join(cf_dir, "config.json"), "w") as f:
        json.dump({"ConfigVersion": 3, "Target": local("api.ng.localhost"), "APIVersion": "2.75.0",
                   "AuthorizationEndpoint": local("uaa.localhost"), "UaaEndpoint": local("uaa.localhost"),
                   "AccessToken": "bearer " + token, "RefreshToken": "bench-uaa-refresh-token",
                   "UAAOAuthClient": "cf", "UAAOAuthClientSecret": "",
                   "OrganizationFields": {"GUID": ORG, "Name": "bench-org"},
                   "SpaceFields": {"GUID": SPACE, "Name": "bench"}, "Locale": "en_US"}, f, indent=2)
