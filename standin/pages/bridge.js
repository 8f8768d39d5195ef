// The pages' side of the page-to-app bridge: a command is a navigation the app refuses after
// carrying it out; the app answers by calling the functions below.
function sendToApp(command) {
  window.location.href = command;
}
function part(text) {
  return encodeURIComponent(String(text));
}
// Base64 of the UTF-8 bytes of a text.
function base64(text) {
  var bytes = new TextEncoder().encode(text);
  var binary = '';
  for (var i = 0; i < bytes.length; i++) binary += String.fromCharCode(bytes[i]);
  return btoa(binary);
}
function show(id, text) {
  var element = document.getElementById(id);
  if (element) element.textContent = text;
}
// Answers the app's back button with the title to show.
function callBack() { return document.title; }
function callUploadImg(address, photoType) { show('result', '头像已上传：' + address + '（' + photoType + '）'); }
function addNoticeImg(address) { show('result', '图片已上传：' + address); }
function updateScoreHeadImg(address) { show('result', '头像：' + address); }
function getRegUserId() { return null; }
function reloaded() { window.location.reload(); }
// The page's own bar: back through the pages, then out of the screen.
function goBack() { sendToApp('ios://gobackButton'); }
function closePage() { sendToApp('ios://closeWebCon'); }
// A native screen of the app by its event code, optionally with a record id.
function openNative(code, id) { sendToApp('ios://openYuanShenPage--' + code + (id ? '--' + id : '')); }
// A server page in a new web screen; the app takes "http//" for "http://".
function openPage(address) { sendToApp('ios://openNewWebView--' + address.replace('http://', 'http//')); }
// A value of the page's query, or "".
function query(name) {
  var value = new URLSearchParams(window.location.search).get(name);
  return value === null || value === '(null)' ? '' : value;
}
