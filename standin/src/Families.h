#pragma once
// The route and path tables of the server families, one registration function per module file,
// and the hosts that are not JSON servers.

#include "standin/src/Http.h"
#include "standin/src/Pushes.h"

#include <filesystem>

namespace standin {

// Route API server ("index.php?r=module/controller/action").
void addIdentificationRoutes(RouteTable& routes); // user/identification, user/info, user/password
void addCircleRoutes(RouteTable& routes);         // circle/main
void addCommentRoutes(RouteTable& routes);        // comment (activities, goods, notices)
void addCourseRoutes(RouteTable& routes);         // course/course, course/assess
void addReminderRoutes(RouteTable& routes);       // course/remind
void addConfigRoutes(RouteTable& routes);         // config, main, share, activity/signin
void addCampusActivityRoutes(RouteTable& routes); // Bactivity/main, activity/ActManage
void addClubAdminRoutes(RouteTable& routes);      // yardmesh/ClubOrganization: officers' routes
void addMessageRoutes(RouteTable& routes);        // message/main, comment/commentmessages
void addClubRoutes(RouteTable& routes);           // yardmesh/ClubOrganization, yardmesh/ClubElegant
namespace message {
// A chat message from one user to another, stored and pushed as a send of the sender would be;
// answers its id (0 when either user is unknown).
std::int64_t sendAs(Context& context, std::int64_t fromUserId, std::int64_t toUserId,
                    const std::string& content);
} // namespace message
// Buy server ("index.php?r=cbuy/...").
void addBuyRoutes(RouteTable& routes);
// REST server ("/pellak/rest/...").
void addRestUserPaths(RouteTable& routes); // blackUser, user, system
void addRestMarketPaths(RouteTable& routes);
void addRestLostFoundPaths(RouteTable& routes);
void addRestActivityPaths(RouteTable& routes);
void addRestVideoPaths(RouteTable& routes);
void addRestDiscoverPaths(RouteTable& routes); // discover, school, score options
void addRestMessagePaths(RouteTable& routes);  // userMessage
void addRestPhotoPaths(RouteTable& routes);    // notice pictures, head pictures
// REST records address and the alternate records host (school records, the academic system).
void addRecordsPaths(RouteTable& routes);
void addAlternateRecordsPaths(RouteTable& routes);
// Page host: pages the server makes for each request, by path.
void addActivityPagePaths(RouteTable& routes); // activity/activedetail.html
void addPasswordPagePaths(RouteTable& routes); // password/: the forgotten password's steps
void addOrdersPagePaths(RouteTable& routes);   // orders.html: the viewer's orders

// Hosts that answer by path.
struct HostFolders {
    std::filesystem::path pages;    // the page host's files
    std::filesystem::path pictures; // pictures drawn for the seed
    std::filesystem::path archive;  // the page package zip
};
Reply servePage(Context& context, const Request& request, const HostFolders& folders);
// A page host's path without its leading slashes ("//activity/x.html" -> "activity/x.html").
std::string pagePath(const std::string& path);
// Pages, scripts and style sheets: texts that may name the servers by their placeholders.
bool isPageText(const std::string& name);
Reply serveImage(Context& context, const Request& request, const HostFolders& folders);
Reply serveUpload(Context& context, const Request& request);
Reply serveWeather(Context& context, const Request& request);
Reply serveLookup(Context& context, const Request& request);

} // namespace standin
