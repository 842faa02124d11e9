"""Calls the gateway simulator through python3-zeep, a SOAP implementation that is
not ours, and prints one line per answer in the form the C++ test prints them."""
import hashlib
import sys

import zeep

base = sys.argv[1]
digest = hashlib.md5(b"secret").hexdigest()
out = []


def line(*fields):
    out.append("|".join(str(f) for f in fields))


sms = zeep.Client(base + "/smsservice/Service.asmx?WSDL").service
line("GetBalance", sms.GetBalance("demo", digest))
line("SmsSend", sms.SmsSend("demo", digest, "2026-12-01 08:00:00", "您好", {"string": ["13900000000"]}))
line("GetBalance", sms.GetBalance("demo", digest))
for m in sms.GetRecvSMS("demo", digest) or []:
    line("GetRecvSMS", m.fromtel, m.smsmsg, m.recvtime)
line("ChangePassword", sms.ChangePassword("demo", "0" * 32, hashlib.md5(b"new").hexdigest()))

tele = zeep.Client(base + "/interface/Service.asmx?WSDL").service
b = tele.getUserAccountBalance("tdemo", digest)
line("getUserAccountBalance", b.feecode, b.returnvalue)
ref = tele.UploadFile("tdemo", digest, b"fax page", ".doc", 2)
line("UploadFile", ref)
line("UploadFile", tele.UploadFile("tdemo", digest, b"x", ".exe", 2))
r = tele.FaxSend("tdemo", digest, "", "", "", {"string": [ref]}, {"string": ["0105551234"]},
                 "", "", "", "", 1, 0, "0105550000")
line("FaxSend", r.Result, r.SysMsgID)
c = tele.CallTelephone("0105551234", "13900000000", "tdemo", digest)
line("CallTelephone", c.Result, c.CallTaskID)
conf = tele.AddConfMeeting("tdemo", digest, "13900000000", {"string": ["1", "2"]})
line("AddConfMeeting", conf.Result, conf.ConfTaskID)
for s in tele.ConfStateSearch("tdemo", digest, conf.ConfTaskID) or []:
    line("ConfStateSearch", s.CallPhone, s.Result)
for f in tele.clientFeeRecordSearch("tdemo", digest, "2000-01-01", "2000-12-31", "0") or []:
    line("clientFeeRecordSearch", f.CallerID, f.CalledID, f.RecTime, f.HoldTime, f.FeeCode, f.fl, f.Flag_ID)
line("UserModiPwd", tele.UserModiPwd("tdemo", "0" * 32, digest))
line("SMSreceive", tele.SMSreceive("13700000000", "回复", "gw", "demo"))
for m in sms.GetRecvSMS("demo", digest) or []:
    line("GetRecvSMS", m.fromtel, m.smsmsg)

sys.stdout.buffer.write(("\n".join(out) + "\n").encode("utf-8"))
