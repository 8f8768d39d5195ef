// The pages' side of the page-to-app bridge: a command is a navigation the app refuses after
// carrying it out; the app answers by calling the functions below.
//
// A page writes each command whole, as one text with the bridge's own separators between its
// parts: "ios://showOtherUser--{user}", "ios://copyTelAndName/{name}/{phone}". send() fills each
// {name} with the value of the page's field of that id, else with the page's query value of that
// name, percent-escaped, and sends it; a command with a value missing is not sent. Links whose
// address is a command need no script at all.
function send(command) {
  var missing = false;
  var filled = command.replace(/\{([A-Za-z0-9_]+)\}/g, function (whole, name) {
    var field = document.getElementById(name);
    var value = field ? field.value : query(name);
    if (!value) missing = true;
    return encodeURIComponent(value);
  });
  if (missing) {
    show('result', '请先填写完整');
    return;
  }
  window.location.href = filled;
}
// A value of the page's query, or "".
function query(name) {
  var value = new URLSearchParams(window.location.search).get(name);
  return value === null || value === '(null)' ? '' : value;
}
function show(id, text) {
  var element = document.getElementById(id);
  if (element) element.textContent = text;
}
// Answers the app's back button with the title to show.
function callBack() { return document.title; }
function callUploadImg(address, photoType) {
  var head = document.getElementById('head');
  if (head) head.src = address;
  show('result', '头像已更新');
}
function addNoticeImg(address) {
  var list = document.getElementById('pictures');
  if (list) {
    var picture = document.createElement('img');
    picture.src = address;
    list.appendChild(picture);
  }
  show('result', '图片已上传');
}
// A certification page's 提交审核: the photo is with the server once the app has handed the page
// its address (addNoticeImg); before that nothing goes for review.
function photoSent() {
  if (document.querySelector('#pictures img')) return true;
  show('result', '请先上传证件照片');
  return false;
}
function updateScoreHeadImg(address) {
  var head = document.getElementById('head');
  if (head) head.src = address;
}
function getRegUserId() { var user = query('userId'); return user ? user : null; }
function reloaded() { window.location.reload(); }
