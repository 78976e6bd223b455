#pragma once
// The vocabulary of channel operations, in slot order, in one table:
//
//   X(return type, name, (parameters), (arguments), facade, (default body))
//
// BaseSdk declares every row as a virtual and defines it with the default
// body; the facade ZeltoSdk declares and defines a forwarder for each row
// marked FWD (with no adapter it answers the type's empty value) and writes
// the rows marked OWN by hand, because their facade form differs.
// OnCreate and InitSdk, the two abstract operations, stand outside the table.
//
// Default bodies use the helpers of base_sdk.cpp: Note(line) logs
// "[BaseSdk] " + line through ZeltoSdk::Log, Args(...) formats arguments.

#define ZELTO_BASE_SDK_OPERATIONS(X)                                                               \
    X(void, LoginGoogle, (ActionOf<std::string, std::string> success, Action fail),                \
      (success, fail), FWD, (Note("LoginGoogle 空实现！");))                                       \
    X(void, Login, (Action success, Action fail), (success, fail), OWN, (Note("Login 空实现！");)) \
    X(void, ShowVideo, (std::string sceneName, Action success, Action fail),                       \
      (sceneName, success, fail), OWN,                                                             \
      (Note("ShowVideo 触发失败回调 sceneName:" + sceneName); RunAction(fail);))                   \
    X(bool, HasVideo, (), (), OWN, (Note("HasVideo 默认返回:false"); return false;))               \
    X(bool, IsClickTriggerVideo, (), (), FWD,                                                      \
      (Note("IsClickTriggerVideo 默认返回:false"); return false;))                                 \
    X(bool, HasInters, (), (), OWN, (Note("HasInters 默认返回:false"); return false;))             \
    X(void, ShowInters, (std::string scene, Action onClose), (scene, onClose), OWN,                \
      (Note("ShowInters  触发onclose"); RunAction(onClose);))                                      \
    X(void, ShowInterstitial, (std::string scene, Action onShow, Action onClose),                  \
      (scene, onShow, onClose), OWN,                                                               \
      (Note("ShowInterstitial 触发onShow onClose"); RunAction(onShow); RunAction(onClose);))       \
    X(void, ShowBanner, (BannerType type), (type), FWD,                                            \
      (Note("ShowBanner 空实现！ type:" + std::to_string(static_cast<int>(type)));))               \
    X(void, HideBanner, (), (), FWD, (Note("HideBanner 空实现！");))                               \
    X(bool, HasBigNative, (), (), OWN, (Note("HasBigNative 默认返回:false"); return false;))       \
    X(void, HideBigNative, (), (), FWD, (Note("HideBigNative 空实现！");))                         \
    X(void, ShowBigNative, (std::string scene), (scene), OWN,                                      \
      (Note("ShowBigNative 空实现！ scene:" + scene);))                                            \
    X(bool, HasNative, (), (), FWD, (Note("HasNative 默认返回:false"); return false;))             \
    X(void, ShowNativeAd, (std::string sceneName), (sceneName), FWD,                               \
      (Note("ShowNativeAd 空实现！ sceneName:" + sceneName);))                                     \
    X(void, HideNative, (), (), FWD, (Note("HideNative 空实现！");))                               \
    X(void, ShowFloatIconAd, (float posX, float posY), (posX, posY), FWD,                          \
      (Note(fmt::format("ShowFloatIconAd 空实现！ posX:{} posY:{}", posX, posY));))                \
    X(void, HideFloatIcon, (), (), FWD, (Note("HideFloatIcon 空实现！");))                         \
    X(void, ShowCustomAd, (std::string sceneId), (sceneId), FWD,                                   \
      (Note("ShowCustomAd 空实现！ sceneId:" + sceneId);))                                         \
    X(void, HideCustomAd, (std::string sceneId), (sceneId), FWD,                                   \
      (Note("HideCustomAd 空实现！ sceneId:" + sceneId);))                                         \
    X(void, ShowCustomAdPos, (std::string sceneId, float pivotX, float pivotY, float x, float y),  \
      (sceneId, pivotX, pivotY, x, y), OWN,                                                        \
      (Note(fmt::format("ShowCustomAdPos  空实现！ sceneId:{} pivot：{} pivotY:{} x:{} y:{}",      \
                        sceneId, pivotX, pivotY, x, y));))                                         \
    X(void, HideCustomAdPos, (std::string sceneId), (sceneId), FWD,                                \
      (Note("HideCustomAdPos  空实现！ sceneId:" + sceneId);))                                     \
    X(bool, GetTemplateAdFlag, (), (), FWD,                                                        \
      (Note("GetTemplateAdFlag 默认返回:false"); return false;))                                   \
    X(void, ShowTemplateAd, (std::string sceneId), (sceneId), FWD,                                 \
      (Note("ShowTemplateAd 空实现！ sceneId:" + sceneId);))                                       \
    X(void, HideTemplateAd, (), (), FWD, (Note("HideTemplateAd 空实现！");))                       \
    X(bool, GetNativeIconFlag, (), (), FWD,                                                        \
      (Note("GetNativeIconFlag 默认返回:false"); return false;))                                   \
    X(void, ShowNativeIcon, (std::string sceneId), (sceneId), FWD,                                 \
      (Note("ShowNativeIcon 空实现！ sceneId:" + sceneId);))                                       \
    X(void, HideNativeIcon, (), (), FWD, (Note("HideNativeIcon 空实现！");))                       \
    X(bool, GetBlockFlag, (), (), FWD, (Note("GetBlockFlag 默认返回:false"); return false;))       \
    X(void, ShowBlock, (std::string sceneId), (sceneId), FWD,                                      \
      (Note("ShowBlock 空实现！ sceneId:" + sceneId);))                                            \
    X(void, HideBlock, (), (), FWD, (Note("HideBlock 空实现！");))                                 \
    X(bool, GetNavigateBoxBannerFlag, (), (), FWD,                                                 \
      (Note("GetNavigateBoxBannerFlag 默认返回:false"); return false;))                            \
    X(void, ShowNavigateBoxBanner, (), (), FWD, (Note("ShowNavigateBoxBanner 空实现！");))         \
    X(void, HideNavigateBoxBanner, (), (), FWD, (Note("HideNavigateBoxBanner 空实现！");))         \
    X(bool, GetPatchAdFlag, (), (), FWD, (Note("GetPatchAdFlag 默认返回:false"); return false;))   \
    X(void, ShowPatchAd, (PatchAdType type), (type), FWD,                                          \
      (Note("ShowPatchAd 空实现！ type:" + std::to_string(static_cast<int>(type)));))              \
    X(void, HidePatchAd, (), (), FWD, (Note("HidePatchAd 空实现！");))                             \
    X(void, SetADLoadingState, (bool loading), (loading), FWD,                                     \
      (Note(std::string("SetADLoadingState 空实现！ loading:") + CsBool(loading));))               \
    X(bool, IsSupportExitRetention, (), (), FWD,                                                   \
      (Note("IsSupportExitRetention 默认返回:false"); return false;))                              \
    X(void, PopUpExitRetention, (), (), FWD, (Note("PopUpExitRetention 空实现！");))               \
    X(bool, HasExit, (), (), FWD, (Note("HasExit 默认返回:true"); return true;))                   \
    X(void, Exit, (), (), FWD,                                                                     \
      (Note("Exit 默认调用:Application.Quit()"); engine::Application::Quit();))                    \
    X(ChannelName, GetChannelName, (), (), OWN,                                                    \
      (Note("GetChannelName 未实现！  默认返回:Unknown"); return ChannelName::Unknown;))           \
    X(bool, HasGameCounsel, (), (), FWD, (Note("HasGameCounsel 默认返回:false"); return false;))   \
    X(void, OpenReview, (), (), FWD, (Note("OpenReview 空实现！");))                               \
    X(void, OpenNativeReview, (), (), FWD, (Note("OpenNativeReview 空实现！");))                   \
    X(void, OpenStore, (), (), FWD, (Note("OpenStore 空实现！");))                                 \
    X(std::string, GetNetWorkCountryIso, (), (), FWD,                                              \
      (Note("GetNetWorkCountryIso 默认返回:unknown"); return "unknown";))                          \
    X(DeviceType, GetDeviceType, (), (), FWD, (return DefaultGetDeviceType();))                    \
    X(NetworkType, GetNetworkType, (), (), FWD, (return DefaultGetNetworkType();))                 \
    X(std::string, GetSDKUserID, (), (), OWN, (return DefaultDeviceId("GetSDKUserID");))           \
    X(std::string, GetSdkUID, (), (), OWN, (return DefaultDeviceId("GetSdkUID");))                 \
    X(std::string, GetDeviceUniqueID, (), (), OWN, (return DefaultDeviceId("GetDeviceUniqueID");)) \
    X(engine::Vector2, GetMiniGameScreenSize, (), (), OWN, (return DefaultScreenSize();))          \
    X(bool, CanRecord, (), (), FWD, (Note("CanRecord 默认返回:false"); return false;))             \
    X(bool, StartRecord, (), (), FWD, (Note("StartRecord 默认返回:false"); return false;))         \
    X(bool, StopRecord, (), (), FWD, (Note("StopRecord 默认返回:false"); return false;))           \
    X(float, GetRecordDuration, (), (), FWD, (Note("GetRecordDuration 默认返回:0"); return 0;))    \
    X(bool, CanShareRecord, (), (), FWD, (Note("CanShareRecord 默认返回:false"); return false;))   \
    X(void, ShareRecord,                                                                           \
      (std::string title, ActionOf<const ShareAppSuccessResult&> success,                          \
       ActionOf<std::string> fail),                                                                \
      (title, success, fail), FWD, (Note("ShareRecord 不支持！"); RunAction(fail, "no support");)) \
    X(void, ClearRecord, (), (), FWD, (Note("ClearRecord 空实现！");))                             \
    X(void, OpenCustomerService, (Action success, Action fail), (success, fail), FWD,              \
      (Note("OpenCustomerService 触发失败回调"); RunAction(fail);))                                \
    X(bool, HasCustomerService, (), (), FWD,                                                       \
      (Note("HasCustomerService 默认返回:false"); return false;))                                  \
    X(bool, IsSupportShortcut, (), (), FWD,                                                        \
      (Note("IsSupportShortcut 默认返回:false"); return false;))                                   \
    X(void, CreateShortcut, (Action success, Action fail), (success, fail), FWD,                   \
      (Note("CreateShortcut 触发失败回调"); RunAction(fail);))                                     \
    X(bool, IsSupportCommonUse, (), (), FWD,                                                       \
      (Note("IsSupportCommonUse 默认返回:false"); return false;))                                  \
    X(void, AddCommonUse, (Action success, Action fail), (success, fail), FWD,                     \
      (Note("AddCommonUse 触发失败回调"); RunAction(fail);))                                       \
    X(void, Pay,                                                                                   \
      (int price, std::string productId, std::string productName, std::string productDesc),        \
      (price, productId, productName, productDesc), FWD,                                           \
      (Note(fmt::format("Pay 空实现！ price:{} productId:{} productName:{} productDesc:{}", price, \
                        productId, productName, productDesc));))                                   \
    X(void, RequestProductInfo, (ActionOf<bool, std::vector<ProductInfo>> complete), (complete),   \
      OWN,                                                                                         \
      (Note("RequestProductInfo 返回失败");                                                        \
       RunAction(complete, false, std::vector<ProductInfo>{});))                                   \
    X(void, Gift, (std::string code), (code), FWD, (Note("Gift 空实现！ code:" + code);))          \
    X(bool, CanGift, (), (), FWD, (Note("CanGift 默认返回:false"); return false;))                 \
    X(void, DotEvent,                                                                              \
      (std::string eventName, std::string field, std::string value, EventLevel level),             \
      (eventName, field, value, level), OWN,                                                       \
      (NoteEvent("DotEvent", eventName, KVItems{{field, value}}, level);))                         \
    X(void, DotEvent, (std::string eventName, std::string field, int value, EventLevel level),     \
      (eventName, field, value, level), OWN,                                                       \
      (NoteEvent("DotEvent", eventName, KVItems{{field, value}}, level);))                         \
    X(void, DotEvent, (std::string eventName, std::string field, float value, EventLevel level),   \
      (eventName, field, value, level), OWN,                                                       \
      (NoteEvent("DotEvent", eventName, KVItems{{field, value}}, level);))                         \
    X(void, DoEventMultipleWithLevel,                                                              \
      (std::string eventName, EventLevel level, std::vector<KVValue> keyValues),                   \
      (eventName, level, keyValues), OWN,                                                          \
      (NoteEvent("DoEventMultipleWithLevel", eventName, ObjectsToKvItems(keyValues), level);))     \
    X(void, DoEventMultiple, (std::string eventName, std::vector<KVValue> keyValues),              \
      (eventName, keyValues), OWN,                                                                 \
      (NoteEvent("DoEventMultiple", eventName, ObjectsToKvItems(keyValues),                        \
                 EventLevel::Level_0);))                                                           \
    X(void, DoEventMultiple, (std::string eventName, KVItems items), (eventName, items), OWN,      \
      (NoteEvent("DoEventMultiple", eventName, items, EventLevel::Level_0);))                      \
    X(void, SetUserProperty, (std::vector<KVValue> keyValues), (keyValues), OWN,                   \
      (Note("SetUserProperty 空实现！ " + ObjectsToKvItems(keyValues).ToJson());))                 \
    X(void, SetUserProperty, (KVItems items), (items), OWN,                                        \
      (Note("SetUserProperty 空实现！ " + items.ToJson());))                                       \
    X(void, TrackUserProperty, (KVItems items), (items), OWN,                                      \
      (Note("TrackUserProperty 空实现！ " + items.ToJson());))                                     \
    X(void, Track, (std::string eventName, KVItems items, EventLevel level),                       \
      (eventName, items, level), FWD, (NoteEvent("Track", eventName, items, level);))              \
    X(void, Share, (nlohmann::json dictionary, Action success, ActionOf<int, std::string> fail),   \
      (dictionary, success, fail), OWN,                                                            \
      (Note("Share 不支持！"); RunAction(fail, -1, "不支持分享");))                                \
    X(void, ShareApp,                                                                              \
      (std::string title, std::string imageUrl, std::string imageUrlId,                            \
       ActionOf<const ShareAppSuccessResult&> result),                                             \
      (title, imageUrl, imageUrlId, result), OWN,                                                  \
      (Note(fmt::format("ShareApp 空实现！ title:{} imageUrl:{} imageUrlId:{}", title, imageUrl,   \
                        imageUrlId));))                                                            \
    X(void, SetShareStyle, (std::string title, std::string imageUrl, std::string imageUrlId),      \
      (title, imageUrl, imageUrlId), FWD,                                                          \
      (Note(fmt::format("SetShareStyle 空实现！ title:{} imageUrl:{} imageUrlId:{}", title,        \
                        imageUrl, imageUrlId));))                                                  \
    X(void, ShareAppWithQuery,                                                                     \
      (std::string title, std::string imageUrl, std::string query, Action success),                \
      (title, imageUrl, query, success), FWD,                                                      \
      (Note(fmt::format("ShareAppWithQuery 空实现！ title:{} imageUrl:{} query:{}", title,         \
                        imageUrl, query));))                                                       \
    X(void, ShareAppWithTask,                                                                      \
      (std::string title, std::string imageUrl, std::string taskId, Action success),               \
      (title, imageUrl, taskId, success), FWD,                                                     \
      (Note(fmt::format("ShareAppWithTask 空实现！ title:{} imageUrl:{} taskId:{}", title,         \
                        imageUrl, taskId));))                                                      \
    X(std::shared_ptr<IWeixinGameClubBtn>, CreateWeixinGameClubButton,                             \
      (int left, int top, int width, int height, std::string imageUrl),                            \
      (left, top, width, height, imageUrl), OWN,                                                   \
      (Note("CreateWeixinGameClubButton 不支持！返回模拟按钮");                                    \
       return std::make_shared<SimpleWeixinGameClubBtn>();))                                       \
    X(void, GetWeixinGameClubData,                                                                 \
      (std::vector<int> dataTypes, ActionOf<std::string> success, ActionOf<std::string> fail),     \
      (dataTypes, success, fail), OWN,                                                             \
      (Note("GetWeixinGameClubData 不支持！"); RunAction(fail, "no support");))                    \
    X(void, UploadShareTask, (ShareTaskInfo task, Action success, ActionOf<std::string> fail),     \
      (task, success, fail), OWN,                                                                  \
      (Note("UploadShareTask 不支持！"); RunAction(fail, "not support");))                         \
    X(void, GetShareTaskDetail,                                                                    \
      (std::string taskId, ActionOf<ShareTaskInfo> success, ActionOf<std::string> fail),           \
      (taskId, success, fail), OWN,                                                                \
      (Note("GetShareTaskDetail 不支持！"); RunAction(fail, "not support");))                      \
    X(void, GetRankData,                                                                           \
      (RankDataRequest request, ActionOf<std::vector<RankResponseInfo>> success,                   \
       ActionOf<std::string> fail),                                                                \
      (request, success, fail), FWD,                                                               \
      (Note("GetRankData 不支持！"); RunAction(fail, "no support");))                              \
    X(void, UploadUserRankData, (UserRankData data, Action success, ActionOf<std::string> fail),   \
      (data, success, fail), FWD,                                                                  \
      (Note("UploadUserRankData 不支持！"); RunAction(fail, "no support");))                       \
    X(void, RequestRemoteConfig, (ActionOf<std::string> complete), (complete), OWN,                \
      (Note("RequestRemoteConfig 默认返回空"); RunAction(complete, std::string());))               \
    X(void, PlayMiniGameBgm, (std::string url), (url), FWD,                                        \
      (Note("PlayMiniGameBgm 空实现！ url:" + url);))                                              \
    X(void, StopMiniGameBgm, (), (), FWD, (Note("StopMiniGameBgm 空实现！");))                     \
    X(void, UmaTrackEvent, (std::string id), (id), FWD,                                            \
      (Note("UmaTrackEvent 空实现！ id:" + id);))                                                  \
    X(void, UmaTrackEvent, (std::string id, KVItems keyValues), (id, keyValues), FWD,              \
      (Note("UmaTrackEvent 空实现！ id:" + id + " " + keyValues.ToJson());))                       \
    X(void, HttpPost,                                                                              \
      (std::string url, std::string data, ActionOf<const HttpPostSuccessResult&> success,          \
       ActionOf<std::string> fail, engine::HttpHeaders header, int timeOut),                       \
      (url, data, success, fail, header, timeOut), OWN,                                            \
      (DefaultHttpPost(url, data, success, fail, header, timeOut);))                               \
    X(void, HttpGet,                                                                               \
      (std::string url, ActionOf<const HttpGetSuccessResult&> success, ActionOf<std::string> fail, \
       engine::HttpHeaders header, int timeOut),                                                   \
      (url, success, fail, header, timeOut), OWN,                                                  \
      (DefaultHttpGet(url, success, fail, header, timeOut);))                                      \
    X(int, ShowToast, (std::string text, bool blocksRaycasts, float duration),                     \
      (text, blocksRaycasts, duration), OWN, (return DefaultShowToast(text, duration);))           \
    X(void, CloudArchive_Initialize, (Action success, ActionOf<std::string> fail),                 \
      (success, fail), OWN,                                                                        \
      (Note("CloudArchive_Initialize 默认初始化成功！"); RunAction(success);))                     \
    X(void, CloudArchive_GetKeys,                                                                  \
      (ActionOf<const CloudArchiveGetKeysResult&> success, ActionOf<std::string> fail),            \
      (success, fail), OWN,                                                                        \
      (Note("CloudArchive_GetKeys 不支持！"); RunAction(fail, "no support");))                     \
    X(void, CloudArchive_GetData,                                                                  \
      (std::string key, ActionOf<const CloudArchiveGetDateResult&> success,                        \
       ActionOf<std::string> fail),                                                                \
      (key, success, fail), OWN,                                                                   \
      (Note("CloudArchive_GetData 不支持！ key:" + key); RunAction(fail, "no support");))          \
    X(void, CloudArchive_SetData, (std::string key, int64_t version, std::string content),         \
      (key, version, content), OWN,                                                                \
      (Note(fmt::format("CloudArchive_SetData 空实现！ key:{} version:{} content:{} bytes", key,   \
                        version, content.size()));))                                               \
    X(void, CloudArchive_UploadSync, (), (), OWN, (Note("CloudArchive_UploadSync 空实现！");))     \
    X(bool, IsSeaApp, (), (), OWN, (return DefaultIsSeaApp();))                                    \
    X(void, GetNTP, (ActionOf<int64_t> success, ActionOf<std::string> fail), (success, fail), OWN, \
      (DefaultGetNTP(success, fail);))                                                             \
    X(void, GetIp, (ActionOf<std::string> success, ActionOf<std::string> fail), (success, fail),   \
      OWN, (DefaultGetIp(success, fail);))                                                         \
    X(void, GetArea, (ActionOf<const AreaData&> success, ActionOf<std::string> fail),              \
      (success, fail), OWN, (DefaultGetArea(success, fail);))                                      \
    X(bool, HasMoreGame, (), (), FWD, (Note("HasMoreGame 默认返回:false"); return false;))         \
    X(void, OpenMoreGame, (), (), FWD, (Note("OpenMoreGame 空实现！");))                           \
    X(void, MPush_ReqItems,                                                                        \
      (ActionOf<std::vector<MPushItem>> success, ActionOf<std::string> fail), (success, fail),     \
      FWD, (Note("MPush_ReqItems 不支持！"); RunAction(fail, "no support");))                      \
    X(void, MPush_ClickItem, (MPushItem item, Action success, ActionOf<std::string> fail),         \
      (item, success, fail), FWD,                                                                  \
      (Note("MPush_ClickItem 不支持！"); RunAction(fail, "no support");))                          \
    X(void, QVRApi_User,                                                                           \
      (std::string path, std::string data, ActionOf<const QVRApiResponse&> success,                \
       ActionOf<std::string> fail),                                                                \
      (path, data, success, fail), FWD,                                                            \
      (Note("QVRApi_User 不支持！ path:" + path); RunAction(fail, "no support");))                 \
    X(bool, GetSpecialGameSwitch, (), (), FWD,                                                     \
      (Note("GetSpecialGameSwitch 默认返回:false"); return false;))                                \
    X(bool, IsEnterFromSidebar, (), (), FWD,                                                       \
      (Note("IsEnterFromSidebar 默认返回:false"); return false;))                                  \
    X(bool, IsSupportSidebar, (), (), FWD,                                                         \
      (Note("IsSupportSidebar 默认返回:false"); return false;))                                    \
    X(void, NavigateToSidebar, (Action success, ActionOf<std::string> fail), (success, fail), FWD, \
      (Note("NavigateToSidebar 不支持！"); RunAction(fail, "not support");))                       \
    X(bool, CanShareVideoToRank, (), (), FWD,                                                      \
      (Note("CanShareVideoToRank 默认返回:false"); return false;))                                 \
    X(void, ShareVideoToRank, (std::string videoId, Action success, ActionOf<std::string> fail),   \
      (videoId, success, fail), FWD,                                                               \
      (Note("ShareVideoToRank 不支持！"); RunAction(fail, "not support");))                        \
    X(void, RequestVideoLikeRank,                                                                  \
      (ActionOf<const VideoRankRsp&> success, ActionOf<std::string> fail), (success, fail), FWD,   \
      (Note("RequestVideoLikeRank 不支持！"); RunAction(fail, "not support");))                    \
    X(void, RequestVideoTimeRank,                                                                  \
      (ActionOf<const VideoRankRsp&> success, ActionOf<std::string> fail), (success, fail), FWD,   \
      (Note("RequestVideoTimeRank 不支持！"); RunAction(fail, "not support");))                    \
    X(void, NavigateToVideoView,                                                                   \
      (std::string videoId, Action success, Action fail, Action complete),                         \
      (videoId, success, fail, complete), FWD,                                                     \
      (Note("NavigateToVideoView 触发失败回调"); RunAction(fail); RunAction(complete);))           \
    X(void, SkipSubscribePage, (), (), FWD, (Note("SkipSubscribePage 空实现！");))                 \
    X(std::vector<std::string>, GetAAAndroidBundleFiles, (), (), OWN,                              \
      (return DefaultAndroidBundleFiles();))                                                       \
    X(std::vector<std::string>, GetAndroidAssetsFiles, (std::string dir), (dir), OWN,              \
      (return DefaultAndroidAssetsFiles(dir);))                                                    \
    X(void, ShowPrivacy, (), (), FWD, (Note("ShowPrivacy 空实现！");))                             \
    X(bool, IsEURegion, (), (), FWD, (Note("IsEURegion 默认返回:false"); return false;))           \
    X(void, GetGameJson, (std::string key, ActionOf<std::string> complete), (key, complete), FWD,  \
      (Note("GetGameJson 空实现！ key:" + key);))                                                  \
    X(bool, IsSupportPrivacyBtn, (), (), FWD,                                                      \
      (Note("IsSupportPrivacyBtn 默认返回:false"); return false;))                                 \
    X(void, OpenWifiSettings, (), (), FWD, (Note("OpenWifiSettings 空实现！");))                   \
    X(void, OpenPhoneSettings, (), (), FWD, (Note("OpenPhoneSettings 空实现！");))                 \
    X(void, PhoneVibrate, (int milliseconds), (milliseconds), FWD,                                 \
      (Note("PhoneVibrate 空实现！ milliseconds:" + std::to_string(milliseconds));))               \
    X(void, GetFeatureWhitelist, (ActionOf<std::string> success, Action fail), (success, fail),    \
      FWD, (Note("GetFeatureWhitelist 触发失败回调"); RunAction(fail);))                           \
    X(void, SetImRankData, (ImRankData data, ActionOf<bool, std::string> action), (data, action),  \
      FWD, (Note("SetImRankData 空实现!"); RunAction(action, false, "SetImRankData 空实现!");))    \
    X(void, ShowImRankList, (ImRankData data, ActionOf<bool, std::string> action), (data, action), \
      FWD, (Note("ShowImRankList 空实现!"); RunAction(action, false, "ShowImRankList 空实现!");))  \
    X(void, RequestAssetDelivery,                                                                  \
      (std::string packName, ActionOf<std::string, std::string> action), (packName, action), FWD,  \
      (Note("RequestAssetDelivery 空实现！ packName:" + packName);                                 \
       RunAction(action, std::string(), std::string());))                                          \
    X(std::string, GetAssetPath, (std::string packName, std::string assetName),                    \
      (packName, assetName), FWD, (Note("GetAssetPath 默认返回空"); return std::string();))        \
    X(void, RemovePack, (std::string packName), (packName), FWD,                                   \
      (Note("RemovePack 空实现！ packName:" + packName);))                                         \
    X(void, CancelPack, (std::string packName), (packName), FWD,                                   \
      (Note("CancelPack 空实现！ packName:" + packName);))                                         \
    X(DeviceInfo, GetDeviceInfo, (), (), OWN, (return DefaultGetDeviceInfo();))                    \
    X(void, GetSubsidyInfo, (ActionOf<SubsidyInfo> success, ActionOf<std::string> fail),           \
      (success, fail), FWD, (Note("GetSubsidyInfo 不支持！"); RunAction(fail, "not support");))    \
    X(engine::Rect, GetSafeArea, (), (), FWD, (return DefaultGetSafeArea();))                      \
    X(void, ShowRewardInters, (std::string sceneName, Action success, Action fail),                \
      (sceneName, success, fail), FWD, (Note("ShowRewardInters 触发失败回调"); RunAction(fail);))  \
    X(bool, HasRewardInters, (), (), FWD, (Note("HasRewardInters 默认返回:false"); return false;))
